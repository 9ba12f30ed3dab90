#include "records/game_log.h"

#include "base/text.h"
#include "env/clock.h"
#include "env/files.h"
#include "records/reverse_line_reader.h"

namespace zendaro {

GameResult DecideResult(const Game& game) {
  // Later tests overrule earlier ones; in a Time game more than one may hold.
  GameResult result;
  const Opponent& o = game.opponent;
  if (game.callerStartBalance > game.callerBalance) {
    result.ResultWord = "lost";
    result.ResultAmount = FormatNumber(game.callerStartBalance - game.callerBalance);
  }
  if (o.startBalance > o.balance) {
    result.ResultWord = "won";
    result.ResultAmount = FormatNumber(o.startBalance - o.balance);
  }
  if (o.startBalance == o.balance) {
    result.ResultWord = "tied for";
    result.ResultAmount = FormatNumber(0);
  }
  return result;
}

std::string ResultLine(const Session& session, const GameResult& result) {
  // A CR or LF in a name would make a line of its own, which the results listing would show
  // as an entry of its own.
  const std::string who = ShownText(session.CallerFirstName + " " + session.CallerLastName);
  if (session.StakeMode == StakeMode::kTime) return TimeResultLine(who, result);
  return ScoreResultLine(who, ShownText(session.Game.opponent.name), result);
}

void AppendGameLog(Door& door, std::string_view resultLine) {
  const std::string entry = GameLogEntry(door.clock().Now(), resultLine);
  auto log = door.files().Open(kGameLogName, OpenMode::kAppend);
  log->Append(entry);
  log->Sync();
}

std::vector<LoggedGame> LastGames(File& log, size_t count) {
  std::vector<LoggedGame> games;
  if (count == 0) return games;
  ReverseLineReader lines(log);
  // Read backwards, an entry's result line comes before its date line.
  std::string after;
  bool haveAfter = false;
  LoggedGame game;
  std::string_view line;
  while (lines.Previous(&line)) {
    if (ReadDateLine(line, &game.date, &game.time)) {
      game.result = haveAfter ? after : std::string();
      games.push_back(game);
      if (games.size() == count) break;
    }
    after.assign(line);
    haveAfter = true;
  }
  return games;
}

std::vector<LoggedGame> LastGames(Door& door, size_t count) {
  std::unique_ptr<File> log;
  const std::optional<DoorFailure> missing = CatchFailure(
      door, [&] { log = door.files().Open(kGameLogName, OpenMode::kRead); },
      [](const DoorFailure& f) { return f.code == kFileNotFound; });
  if (missing) return {};
  return LastGames(*log, count);
}

}  // namespace zendaro
