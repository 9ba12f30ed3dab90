#include "records/game_log.h"

#include "base/text.h"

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

}  // namespace zendaro
