#include "records/settlement.h"

#include <utility>
#include <vector>

#include "formats/player_record.h"
#include "base/failure.h"
#include "records/player_file.h"
#include "records/record_locks.h"

namespace zendaro {
namespace {

// The game's change laid onto the record as it stands now, so that what another node wrote
// into it meanwhile (a game against the same stored player) is kept. When the record still
// holds what this game began with, the final balance goes in exactly as it is.
float ApplyChange(float stored, float atStart, float atEnd) {
  if (stored == atStart) return atEnd;
  return stored + (atEnd - atStart);
}

SettlementJournal WithoutBefore(SettlementJournal journal) {
  for (JournalRecord& r : journal.records) r.before.reset();
  return journal;
}

// Takes a lock the settlement needs. When another holder has it, the game goes on the disk
// first, as the change it is (to be laid onto the records as they stand when someone gets to
// them), and only then is the lock waited for: a door killed while it waits (the host's stop,
// its SIGKILL a few seconds later) leaves the game for the next door.
bool TakeLock(Journals& journals, File& players, uint64_t offset, uint64_t length,
              const SettlementJournal& journal, std::optional<HeldJournal>* early) {
  if (players.TryLock(offset, length)) return true;
  if (!*early) *early = journals.Write(WithoutBefore(journal));
  return journals.LockWithin(players, offset, length, kSettlementLockWaitSeconds);
}

// A lock held elsewhere kept the game from its records within the wait (under the host's
// stop, its grace): the journal stays for the next door. Under a stop that is the end of it
// (the door is about to be killed); otherwise the lock is the failure it always was.
std::optional<HeldJournal> LeaveForNextDoor(Journals& journals, const HeldJournal& held,
                                            const std::string& player) {
  journals.Note("zendaro: the game of " + player + " waits in " + held.path +
                ": a player record is locked elsewhere; the next door in this directory "
                "settles it");
  if (!journals.Stopped())
    throw DoorFailure(kPermissionDenied, kPlayerFileName, "a record is locked elsewhere");
  return std::nullopt;
}

}  // namespace

std::optional<HeldJournal> SettleRecords(Files& files, Journals& journals,
                                         SettlementJournal journal, bool network,
                                         const std::string& player) {
  auto players = OpenPlayerFile(files);
  std::optional<HeldJournal> early;
  if (network) {
    if (!TakeLock(journals, *players, kSettleLockOffset, 1, journal, &early))
      return LeaveForNextDoor(journals, *early, player);
    journals.ApplyLeftHeld(*players);
  }
  std::vector<JournalRecord*> order;
  for (JournalRecord& r : journal.records) order.push_back(&r);
  if (order.size() == 2 && order[1]->number < order[0]->number) std::swap(order[0], order[1]);
  for (JournalRecord* r : order) {
    const uint64_t offset = PlayerRecordOffset(static_cast<int>(r->number));
    if (network && !TakeLock(journals, *players, offset, kPlayerRecordSize, journal, &early))
      return LeaveForNextDoor(journals, *early, player);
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
  HeldJournal held = journals.Write(journal, early ? &*early : nullptr);
  journals.Apply(players.get(), journal, true, false);
  if (network) {
    for (JournalRecord* r : order)
      players->Unlock(PlayerRecordOffset(static_cast<int>(r->number)), kPlayerRecordSize);
    players->Unlock(kSettleLockOffset, 1);
  }
  if (journal.bulletinPath.empty()) {
    journals.Retire(held);
    return std::nullopt;
  }
  // The bulletins come later in the visit; until they are written the journal stays, marked
  // as wanting them alone, for the next door should this one die first.
  journals.MarkRecorded(held);
  return held;
}

}  // namespace zendaro
