#pragma once
// The visit from start to end: RunVisit is the program's main sequence.
#include "door/door.h"
#include "visit/ways_out.h"

namespace zendaro {

void RunVisit(Door& door);

}  // namespace zendaro
