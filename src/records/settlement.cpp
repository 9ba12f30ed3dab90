#include "records/settlement.h"

#include <functional>

#include "base/locations.h"
#include "base/text.h"
#include "records/game_log.h"
#include "records/player_file.h"

namespace zendaro {
namespace {

// The game's change laid onto the record as it stands now, so that what another node wrote
// into it meanwhile (a game against the same stored player) is kept. When the record still
// holds what this game began with, the final balance goes in exactly as it is.
float ApplyChange(float stored, float atStart, float atEnd) {
  if (stored == atStart) return atEnd;
  return stored + (atEnd - atStart);
}

void RewriteRecord(Door& door, int recordNumber, const std::function<void(PlayerRecord&)>& change) {
  // A record number below 1 would address bytes before the file's start.
  if (recordNumber < 1) throw DoorFailure(kBadFileNameOrNumber);
  UpdatePlayer(door, recordNumber, change);
}

void WriteRecords(Door& door) {
  const Session& s = door.session;
  const Game& g = s.Game;
  RewriteRecord(door, g.callerRecordNumber, [&](PlayerRecord& r) {
    r.firstName = s.CallerFirstName;
    r.lastName = s.CallerLastName;
    r.balance = ApplyChange(r.balance, g.callerStartBalance, g.callerBalance);
    r.stopTotal = g.callerStopTotal;
    r.playsOthers = g.callerPlaysOthers;
  });
  const Opponent& o = g.opponent;
  // The house has no record; a stored player may still bear its name.
  if (o.recordNumber < 1) return;
  RewriteRecord(door, o.recordNumber, [&](PlayerRecord& r) {
    r.firstName = o.firstName;
    r.lastName = o.lastName;
    r.balance = ApplyChange(r.balance, o.startBalance, o.balance);
    r.stopTotal = FormatNumberBare(o.stopTotal).substr(0, 1);
    r.playsOthers = o.playsOthers;
  });
}

}  // namespace

void SettleGame(Door& door) {
  Section guard(door, location::kVisit);
  // Once per visit: the ways out that settle an unfinished game may come here after the
  // normal end already did, and a change must never be applied twice.
  if (door.settled) return;
  door.settled = true;
  Session& s = door.session;
  Game& g = s.Game;
  if (s.StakeMode == StakeMode::kScore) {
    // The lent $100 goes back; what is left is the game's result on top of the old balance,
    // which may leave the player in debt.
    if (g.loan != 0) g.callerBalance = g.callerBalance - g.loan + g.callerStartBalance;
    WriteRecords(door);
  }
  GameResult result = DecideResult(g);
  if (s.StakeMode == StakeMode::kScore && result.ResultWord.empty() &&
      g.opponent.balance > g.opponent.startBalance) {
    // A loss too small to show in a huge balance (single precision) still went to the
    // opponent; the entry must not go out telling no outcome at all.
    result.ResultWord = "lost";
    result.ResultAmount = FormatNumber(g.opponent.balance - g.opponent.startBalance);
  }
  AppendGameLog(door, ResultLine(s, result));
}

}  // namespace zendaro
