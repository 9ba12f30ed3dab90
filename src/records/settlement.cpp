#include "records/settlement.h"

#include <optional>
#include <vector>

#include "base/locations.h"
#include "base/text.h"
#include "env/clock.h"
#include "env/files.h"
#include "env/stop_signals.h"
#include "formats/settlement_journal.h"
#include "records/game_log.h"
#include "records/journal.h"
#include "records/player_file.h"
#include "records/rankings.h"

namespace zendaro {
namespace {

// The game's change laid onto the record as it stands now, so that what another node wrote
// into it meanwhile (a game against the same stored player) is kept. When the record still
// holds what this game began with, the final balance goes in exactly as it is.
float ApplyChange(float stored, float atStart, float atEnd) {
  if (stored == atStart) return atEnd;
  return stored + (atEnd - atStart);
}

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

uint64_t GameLogLength(Door& door) {
  uint64_t length = 0;
  CatchFailure(
      door, [&] { length = door.files().Open(kGameLogName, OpenMode::kRead)->Length(); },
      [](const DoorFailure& f) { return f.code == kFileNotFound; });
  return length;
}

bool Stopped(Door& door) {
  return door.platform.stopSignals && door.platform.stopSignals->Requested();
}

SettlementJournal WithoutBefore(SettlementJournal journal) {
  for (JournalRecord& r : journal.records) r.before.reset();
  return journal;
}

// Takes a lock the settlement needs. When another holder has it, the game goes on the disk
// first, as the change it is (to be laid onto the records as they stand when someone gets to
// them), and only then is the lock waited for: a door killed while it waits (the host's stop,
// its SIGKILL a few seconds later) leaves the game for the next door.
bool TakeLock(Door& door, File& players, uint64_t offset, uint64_t length,
              const SettlementJournal& journal, std::optional<HeldJournal>* early) {
  if (players.TryLock(offset, length)) return true;
  if (!*early) *early = WriteJournal(door, WithoutBefore(journal));
  return LockWithin(door, players, offset, length, SettlementLockWaitSeconds());
}

// A lock held elsewhere kept the game from its records within the wait (under the host's
// stop, its grace): the journal stays for the next door. Under a stop that is the end of it
// (the door is about to be killed); otherwise the lock is the failure it always was.
void LeaveForNextDoor(Door& door, const HeldJournal& held) {
  const Session& s = door.session;
  NoteOnStandardError(door, "zendaro: the game of " + s.CallerFirstName + " " + s.CallerLastName +
                                " waits in " + held.path +
                                ": a player record is locked elsewhere; the next door in this "
                                "directory settles it");
  if (!Stopped(door))
    throw DoorFailure(kPermissionDenied, kPlayerFileName, "a record is locked elsewhere");
}

// Writes the journal, then applies it. On several nodes (NetworkMode) all of it runs under
// the settlement lock and the records' locks: settlements take turns, and a game some door
// left unfinished is applied first, before its records are read for this one.
void SettleRecords(Door& door, SettlementJournal journal) {
  auto players = OpenPlayerFile(door);
  const bool network = door.session.NetworkMode;
  std::optional<HeldJournal> early;
  if (network) {
    if (!TakeLock(door, *players, kSettleLockOffset, 1, journal, &early))
      return LeaveForNextDoor(door, *early);
    ApplyLeftJournalsHeld(door, *players);
  }
  std::vector<JournalRecord*> order;
  for (JournalRecord& r : journal.records) order.push_back(&r);
  if (order.size() == 2 && order[1]->number < order[0]->number) std::swap(order[0], order[1]);
  for (JournalRecord* r : order) {
    const uint64_t offset = PlayerRecordOffset(static_cast<int>(r->number));
    if (network && !TakeLock(door, *players, offset, kPlayerRecordSize, journal, &early))
      return LeaveForNextDoor(door, *early);
    // Only the enrolment append adds to the file: a rewrite past the end would leave a hole
    // of zeros in front of it that later reads take for players.
    const std::string before = players->ReadAt(offset, kPlayerRecordSize);
    if (before.size() != static_cast<size_t>(kPlayerRecordSize)) throw DoorFailure(kInputPastEnd);
    r->before = before;
    PlayerRecord after = DecodePlayer(r->after);
    after.balance = ApplyChange(DecodeBalance(before), r->startBalance, r->endBalance);
    r->after = EncodePlayer(after);
  }
  // With the records' bytes known, the journal that waited is replaced in one step by the one
  // that names them: never two journals of one game.
  HeldJournal held = WriteJournal(door, journal, early ? &*early : nullptr);
  ApplyJournal(door, players.get(), journal, true, false);
  if (network) {
    for (JournalRecord* r : order)
      players->Unlock(PlayerRecordOffset(static_cast<int>(r->number)), kPlayerRecordSize);
    players->Unlock(kSettleLockOffset, 1);
  }
  if (journal.bulletinPath.empty()) return RetireJournal(door, held);
  // The bulletins come later in the visit; until they are written the journal stays, marked
  // as wanting them alone, for the next door should this one die first.
  MarkRecorded(door, held);
  door.pendingJournal = std::move(held.file);
  door.pendingJournalPath = held.path;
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
  // Everything the game writes is decided before any of it is written: the records, the entry
  // and the bulletins go in together or not at all.
  // No record goes with a Time game: its entry alone, whole or not at all.
  if (!score) return AppendGameLog(door, ResultLine(s, result));
  SettlementJournal journal;
  journal.logLength = GameLogLength(door);
  journal.logEntry = GameLogEntry(door.clock().Now(), ResultLine(s, result));
  journal.records = GameRecords(door);
  if (BulletinsConfigured(s)) journal.bulletinPath = s.BulletinPath;
  SettleRecords(door, std::move(journal));
}

}  // namespace zendaro
