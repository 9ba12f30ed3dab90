#pragma once
// The SysOp's chat (F10, remote visits only): both sides type on both screens until the
// SysOp presses ESC; the time spent is given back to the caller.
#include "door/door.h"

namespace zendaro {

void StartChat(Door& door);
void EndChat(Door& door);

}  // namespace zendaro
