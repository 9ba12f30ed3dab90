#pragma once
// The visit's records: the player file and the journals of records/ over the door's files and
// clock, with the lock policy the visit's settings give (record locks on several nodes, waits
// cut short by the host's stop, a wait given up under the stop ending the visit as a stop
// does). Each procedure here runs as the visit's section, so a failure of the files is
// reported from there.
#include <functional>
#include <optional>
#include <string>

#include "door/door.h"
#include "formats/player_record.h"
#include "records/journal.h"
#include "records/player_file.h"
#include "records/scores_page.h"

namespace zendaro {

// Record locks when the session's NetworkMode says so, waited for `waitSeconds`.
LockPolicy VisitLockPolicy(Door& door, double waitSeconds = kRecordLockWaitSeconds);
PlayerFile VisitPlayerFile(Door& door, double waitSeconds = kRecordLockWaitSeconds);
// The journals of the door directory, noting on standard error, posting a left journal's
// bulletins with the visit's door name (the door's own when none is set yet) and scores page.
Journals VisitJournals(Door& door);
// The ScoresPage setting with the names the page carries.
ScoresPageTarget VisitScoresPage(Door& door);

// The player file's operations for the visit (see PlayerFile). FindCaller looks up
// CallerFirstName/CallerLastName. UpdatePlayer is a settlement's own write: it waits up to a
// minute for a lock held elsewhere, the others 5 seconds.
int WholePlayerCount(Door& door);
std::optional<FoundPlayer> FindCaller(Door& door);
FoundPlayer AppendPlayer(Door& door, const PlayerRecord& record);
PlayerRecord ReadPlayer(Door& door, int recordNumber);
void WritePlayer(Door& door, int recordNumber, const PlayerRecord& record);
PlayerRecord UpdatePlayer(Door& door, int recordNumber,
                          const std::function<void(PlayerRecord&)>& change);

// Journals::ApplyLeft for a starting visit. Never throws.
void ApplyLeftJournals(Door& door);
// The journal this visit's settlement keeps until its bulletins are written, if any, goes.
void FinishPendingJournal(Door& door);

}  // namespace zendaro
