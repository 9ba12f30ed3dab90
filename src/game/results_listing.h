#pragma once
// Past results from the game log "ZENDARO.LOG", whole or from the first entry dated on or
// after ListFromDate, paged. Failures (no log) propagate to the caller, which handles them.
#include <string>

#include "door/door.h"

namespace zendaro {

void ListResults(Door& door);
// The log date `log` is on or after the start date `start` (both compared by position).
bool OnOrAfter(const std::string& log, const std::string& start);

}  // namespace zendaro
