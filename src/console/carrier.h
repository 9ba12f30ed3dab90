#pragma once
// The caller's carrier. CheckCarrier runs before every write to the line and on every idle
// pass of the input waits; a lost carrier ends the visit through EndVisit. Nothing here
// touches the line in LocalMode.
#include "door/door.h"

namespace zendaro {

// Ends the visit (EndVisit, which does not return) when the carrier is gone, or when the host
// has sent a stop signal (SIGHUP, SIGTERM): that counts as the carrier lost in a local visit
// too, which otherwise never tests a carrier.
void CheckCarrier(Door& door);
// A stop signal has arrived.
bool StopRequested(Door& door);
bool CarrierPresent(Door& door);
void RaiseDtr(Door& door);

}  // namespace zendaro
