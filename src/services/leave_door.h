#pragma once
// Leaving the door: LeaveDoor and EndVisit are declared with the visit (session/visit.h).
#include <string>

#include "session/door.h"
#include "session/visit.h"

namespace zendaro {

std::string PartOfDay(Door& door);  // "morning", "afternoon" or "evening"

}  // namespace zendaro
