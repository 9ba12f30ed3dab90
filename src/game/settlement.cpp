#include "game/settlement.h"

#include <optional>
#include <vector>

#include "base/locations.h"
#include "base/text.h"
#include "formats/settlement_journal.h"
#include "game/visit_records.h"
#include "records/bulletins.h"
#include "records/game_log.h"
#include "records/settlement.h"

namespace zendaro {
namespace {

JournalRecord RecordOf(int number, const PlayerRecord& fields, float start, float end) {
  // A record number below 1 would address bytes before the file's start.
  if (number < 1) throw DoorFailure(kBadFileNameOrNumber);
  JournalRecord r;
  r.number = static_cast<uint32_t>(number);
  r.startBalance = start;
  r.endBalance = end;
  PlayerRecord after = fields;
  after.balance = end;
  r.after = EncodePlayer(after);
  return r;
}

// The game's records as the game leaves them, before anything is read from the file.
std::vector<JournalRecord> GameRecords(const Door& door) {
  const Session& s = door.session;
  const Game& g = s.Game;
  std::vector<JournalRecord> records;
  PlayerRecord caller;
  caller.firstName = s.CallerFirstName;
  caller.lastName = s.CallerLastName;
  caller.stopTotal = g.callerStopTotal;
  caller.playsOthers = g.callerPlaysOthers;
  records.push_back(
      RecordOf(g.callerRecordNumber, caller, g.callerStartBalance, g.callerBalance));
  const Opponent& o = g.opponent;
  // The house has no record; a stored player may still bear its name.
  if (o.recordNumber >= 1) {
    PlayerRecord opponent;
    opponent.firstName = o.firstName;
    opponent.lastName = o.lastName;
    opponent.stopTotal = FormatNumberBare(o.stopTotal).substr(0, 1);
    opponent.playsOthers = o.playsOthers;
    records.push_back(RecordOf(o.recordNumber, opponent, o.startBalance, o.balance));
  }
  return records;
}

}  // namespace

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

void SettleGame(Door& door) {
  Section guard(door, location::kVisit);
  // Once per visit: the ways out that settle an unfinished game may come here after the
  // normal end already did, and a change must never be applied twice.
  if (door.settled) return;
  door.settled = true;
  Session& s = door.session;
  Game& g = s.Game;
  const bool score = s.StakeMode == StakeMode::kScore;
  // The lent $100 goes back; what is left is the game's result on top of the old balance,
  // which may leave the player in debt.
  if (score && g.loan != 0) g.callerBalance = g.callerBalance - g.loan + g.callerStartBalance;
  GameResult result = DecideResult(g);
  if (score && result.ResultWord.empty() && g.opponent.balance > g.opponent.startBalance) {
    // A loss too small to show in a huge balance (single precision) still went to the
    // opponent; the entry must not go out telling no outcome at all.
    result.ResultWord = "lost";
    result.ResultAmount = FormatNumber(g.opponent.balance - g.opponent.startBalance);
  }
  GameLog log(door.files(), door.clock());
  // Everything the game writes is decided before any of it is written: the records, the entry
  // and the bulletins go in together or not at all.
  // No record goes with a Time game: its entry alone, whole or not at all.
  if (!score) return log.Append(ResultLine(s, result));
  SettlementJournal journal;
  journal.logLength = log.Length();
  journal.logEntry = GameLogEntry(door.clock().Now(), ResultLine(s, result));
  journal.records = GameRecords(door);
  if (BulletinsConfigured(s.BulletinPath)) journal.bulletinPath = s.BulletinPath;
  Journals journals = VisitJournals(door);
  std::optional<HeldJournal> pending = SettleRecords(
      door.files(), journals, std::move(journal), s.NetworkMode,
      s.CallerFirstName + " " + s.CallerLastName);
  if (!pending) return;
  door.pendingJournal = std::move(pending->file);
  door.pendingJournalPath = pending->path;
}

}  // namespace zendaro
