#pragma once
// The SysOp's function keys on the local keyboard. BindSysOpKeys binds every handler (F1..F10,
// Alt-!); start-up enables F1..F8, the line set-up F9.
#include "session/door.h"

namespace zendaro {

void BindSysOpKeys(Door& door);
void AddMinute(Door& door);       // F1
void SubtractMinute(Door& door);  // F2
void ShowKeyHelp(Door& door);     // F3
void TogglePrinter(Door& door);   // F4
void TogglePageBell(Door& door);  // F5
void SysOpReturn(Door& door);     // F7
void ToggleDisplay(Door& door);   // F9
void ShellToDos(Door& door);      // F6
void ShowUserStats(Door& door);   // F8

}  // namespace zendaro
