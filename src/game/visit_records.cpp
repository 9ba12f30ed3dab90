/*
 * Joins the door's files, clock and settings to the record classes and runs single operations
 * through them. A PlayerFile or Journals is built anew for each call, so the session's settings
 * are read as they stand at that moment. VisitLockPolicy supplies the locking rules for the player
 * file, and VisitScoresPage the page target for the journals. The journal awaiting its bulletins
 * is kept on the door between calls.
 */
#include "game/visit_records.h"

#include <utility>

#include "base/locations.h"
#include "console/carrier.h"

namespace zendaro {

// The give-up callback holds a reference to the door, so neither this policy nor a PlayerFile that
// keeps it may outlive the door.
LockPolicy VisitLockPolicy(Door& door, double waitSeconds) {
  LockPolicy policy;
  policy.network = door.session.NetworkMode;
  policy.waitSeconds = waitSeconds;
  policy.stop = door.platform.stopSignals;
  // A wait given up under a host's stop ends the visit the way a stop does.
  policy.onGiveUp = [&door] { CheckStop(door); };
  return policy;
}

PlayerFile VisitPlayerFile(Door& door, double waitSeconds) {
  return PlayerFile(door.files(), door.clock(), VisitLockPolicy(door, waitSeconds));
}

ScoresPageTarget VisitScoresPage(Door& door) {
  return {door.settings.ScoresPage, door.settings.BbsName, door.session.DoorName};
}

Journals VisitJournals(Door& door) {
  JournalSetting setting;
  setting.stop = door.platform.stopSignals;
  setting.note = [&door](const std::string& line) { NoteOnStandardError(door, line); };
  setting.page = VisitScoresPage(door);
  if (setting.page.doorName.empty()) setting.page.doorName = kDoorName;
  return Journals(door.files(), door.clock(), std::move(setting));
}

int WholePlayerCount(Door& door) {
  Section guard(door, location::kVisit);
  return VisitPlayerFile(door).WholeCount();
}

std::optional<FoundPlayer> FindCaller(Door& door) {
  Section guard(door, location::kVisit);
  return VisitPlayerFile(door).Find(door.session.CallerFirstName, door.session.CallerLastName);
}

FoundPlayer AppendPlayer(Door& door, const PlayerRecord& record) {
  Section guard(door, location::kVisit);
  return VisitPlayerFile(door).Append(record);
}

PlayerRecord ReadPlayer(Door& door, int recordNumber) {
  Section guard(door, location::kVisit);
  return VisitPlayerFile(door).Read(recordNumber);
}

void WritePlayer(Door& door, int recordNumber, const PlayerRecord& record) {
  Section guard(door, location::kVisit);
  VisitPlayerFile(door).Write(recordNumber, record);
}

PlayerRecord UpdatePlayer(Door& door, int recordNumber,
                          const std::function<void(PlayerRecord&)>& change) {
  Section guard(door, location::kVisit);
  return VisitPlayerFile(door, kSettlementLockWaitSeconds).Update(recordNumber, change);
}

void ApplyLeftJournals(Door& door) {
  Section guard(door, location::kVisit);
  VisitJournals(door).ApplyLeft();
}

void FinishPendingJournal(Door& door) {
  // Having nothing pending is a normal case, so WriteBulletins can call this after each write
  // without checking first.
  if (!door.pendingJournal) return;
  // The path is copied but the open file is moved, so the door has handed the file over before
  // Retire runs.
  HeldJournal held{door.pendingJournalPath, std::move(door.pendingJournal)};
  VisitJournals(door).Retire(held);
}

}  // namespace zendaro
