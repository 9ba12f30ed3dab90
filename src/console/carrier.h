#pragma once
// The caller's carrier. CheckCarrier runs before every flush of the output gathered for the
// line, at every commit point (console/output.h) and on every idle pass of the input waits.
// Each console operation checks for a host's stop signal alone (CheckStop), which costs
// nothing. Nothing here touches the line in LocalMode. Neither runs the way out: each throws
// VisitEnding and RunVisit takes it from there.
#include "door/door.h"

namespace zendaro {

// Throws VisitEnding{kHostStop} when the host has sent a stop signal (SIGHUP, SIGTERM), in a
// local visit too, and VisitEnding{kCallerGone} when the carrier is gone.
void CheckCarrier(Door& door);
// The stop-signal half of CheckCarrier: never looks at the line.
void CheckStop(Door& door);
// A stop signal has arrived.
bool StopRequested(Door& door);
// What polls readable once a stop signal has arrived (for a pause to wake on), or -1.
int StopPollFd(Door& door);
// The open line's carrier; false when no line is open.
bool CarrierPresent(Door& door);

}  // namespace zendaro
