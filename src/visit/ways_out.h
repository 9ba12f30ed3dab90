#pragma once
// The ways out of a visit. This is the one header below visit/ that the console may include:
// the console ends the visit itself when the carrier is lost or the time is up.
// LeaveDoor and EndVisit never return (EndVisit throws VisitEnded), except that LeaveDoor
// returns to the carrier-dropped exit when CarrierLost is set.
#include "door/door.h"

namespace zendaro {

void LeaveDoor(Door& door);
[[noreturn]] void EndVisit(Door& door);

}  // namespace zendaro
