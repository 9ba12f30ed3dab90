#pragma once
// The caller's carrier. CheckCarrier runs before every flush of the output gathered for the
// line and on every idle pass of the input waits; a lost carrier ends the visit through
// EndVisit. Each console operation checks for a host's stop signal alone (CheckStop), which
// costs nothing. Nothing here touches the line in LocalMode.
#include "door/door.h"

namespace zendaro {

// Ends the visit (EndVisit, which does not return) when the carrier is gone, or when the host
// has sent a stop signal (SIGHUP, SIGTERM): that counts as the carrier lost in a local visit
// too, which otherwise never tests a carrier.
void CheckCarrier(Door& door);
// The stop-signal half of CheckCarrier: never looks at the line.
void CheckStop(Door& door);
// A stop signal has arrived.
bool StopRequested(Door& door);
bool CarrierPresent(Door& door);
void RaiseDtr(Door& door);

}  // namespace zendaro
