#pragma once
// F6 (the SysOp's shell) and F8 (the caller's statistics on the status rows), two of the
// SysOp's keys (sysop_keys.h binds them).
#include <string>

#include "door/door.h"

namespace zendaro {

// F6: the command interpreter (ShellInterpreter) on the SysOp's terminal while the caller
// waits; the time spent is charged at the next wait, the keyboard time-out counts from the
// return.
void ShellToDos(Door& door);
void ShowUserStats(Door& door);  // F8

// The statistics rows written by ShowUserStats, each at most 79 columns (a long name is cut).
std::string UserStatsRow24(Door& door);
std::string UserStatsRow25(Door& door);

}  // namespace zendaro
