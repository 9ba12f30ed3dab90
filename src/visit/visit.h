#pragma once
// The visit from start to end: RunVisit is the program's main sequence. Whatever ends the
// visit (the game over, a VisitEnding, a failure) comes back here, and the way out for that
// reason runs once (TakeWayOut); then RunVisit returns and the program ends with code 0.
#include "door/door.h"

namespace zendaro {

void RunVisit(Door& door);

}  // namespace zendaro
