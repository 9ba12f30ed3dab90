#pragma once
// The way out of a visit. The console, the SysOp's keys and the failure handler only say why
// the visit ends (VisitEnding); RunVisit catches that at the top and calls TakeWayOut once,
// which runs that reason's steps in this order:
//
//   1. F7, the keyboard time-out, the time used up: the game still in progress is settled
//      (after what was gathered went out and the carrier was looked at).
//   2. Unless the caller is gone: the drop file is written back; then, but after F7, the
//      farewell.
//   3. What is still gathered for the caller goes out (dropped when the caller is gone), the
//      error-log line of a reported failure is appended, and the line is closed with DTR
//      left up, so the modem keeps the call for the BBS.
//   4. The last look: a caller gone (the carrier lost now or before, or the host's stop)
//      takes the carrier-dropped steps: "Carrier dropped!" on the local screen (not after
//      F7), the drop file written back (again, with the same values, when step 2 wrote it),
//      and a game still in progress settled.
//
// Each step is guarded: a failure in one is reported (when no failure was reported before)
// and the later steps still run; a caller lost during a step turns the rest into the
// carrier-dropped steps. A game is settled at most once in a visit (SettleGame). In LocalMode
// the line is never touched. Returns when the visit is over.
#include <string>

#include "door/door.h"

namespace zendaro {

void TakeWayOut(Door& door, EndReason reason);

// "morning" before 12:00:00, "afternoon" from 12:00:00 to 18:00:00, "evening" after.
std::string PartOfDay(Door& door);

}  // namespace zendaro
