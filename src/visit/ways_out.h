#pragma once
// The ways out of a visit, the only places a visit ends. This is the one header above the
// console that the console may include: it ends the visit itself when the carrier is lost or
// the time is up.
//
// LeaveDoor writes the drop file back, bids farewell (not after F7) and goes on to EndVisit.
// EndVisit appends the error-log line of a reported failure, releases the line with DTR up
// and, when the carrier is gone (or was found gone earlier), takes the carrier-dropped exit:
// tells the SysOp, writes the drop file back itself and settles an open game. It then ends
// the visit by throwing VisitEnded{0}. Neither returns: each ends in VisitEnded, or in the
// DoorFailure of a step that failed. Every step runs at most once (door.leaving): a failure
// that cuts the exit short and sends it through again only finishes the steps not yet tried.
// In LocalMode the line is never touched.
#include <string>

#include "door/door.h"

namespace zendaro {

[[noreturn]] void LeaveDoor(Door& door);
[[noreturn]] void EndVisit(Door& door);

// The carrier-dropped exit's write-back of the drop file, once per visit, even when the
// normal way out wrote it already (the caller hung up after the farewell): the same values.
void RewriteDropFileAfterCarrierLoss(Door& door);

// "morning" before 12:00:00, "afternoon" from 12:00:00 to 18:00:00, "evening" after.
std::string PartOfDay(Door& door);

}  // namespace zendaro
