#pragma once
// Start-up: the door's identity, the SysOp's keys, the configuration "ZENDARO", the command
// line, the drop file and what follows from it, the installation settings, the caller's line
// and, with CallerCharset = auto, the question to the caller's terminal (charset_probe.h).
#include "door/door.h"

namespace zendaro {

// Fills the Session. For a remote visit on a port other than COM1/COM2 it ends the visit
// (LeaveDoor) and does not return.
void StartUp(Door& door);

}  // namespace zendaro
