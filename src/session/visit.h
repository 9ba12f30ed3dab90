#pragma once
// The visit from start to end, and its ways out. RunVisit is the program's main sequence;
// LeaveDoor and EndVisit never return (EndVisit throws VisitEnded), except that LeaveDoor
// returns to the carrier-dropped exit when CarrierLost is set.
#include "session/door.h"

namespace zendaro {

void RunVisit(Door& door);
void LeaveDoor(Door& door);
[[noreturn]] void EndVisit(Door& door);

}  // namespace zendaro
