#pragma once
// The SysOp's function keys on the local keyboard. BindSysOpKeys binds every handler (F1..F10,
// Alt-!); start-up enables F1..F8, the line set-up F9. Each handler runs at a safe point
// between two steps of whatever the door is doing and returns to it, but for SysOpReturn.
// Messages of the keys go to the local screen only, except F7's and the shell's.
#include <string>

#include "door/door.h"

namespace zendaro {

void BindSysOpKeys(Door& door);
void AddMinute(Door& door);       // F1
void SubtractMinute(Door& door);  // F2
void ShowKeyHelp(Door& door);     // F3
void TogglePrinter(Door& door);   // F4
void TogglePageBell(Door& door);  // F5
// F7: settles an unfinished game and leaves the door without the farewell. Never returns.
[[noreturn]] void SysOpReturn(Door& door);
void ToggleDisplay(Door& door);  // F9
// F6: the command interpreter on the SysOp's terminal while the caller waits; the time spent
// is charged at the next wait, the keyboard time-out counts from the return.
void ShellToDos(Door& door);
void ShowUserStats(Door& door);  // F8

// The key-help rows written by ShowKeyHelp.
extern const char* const kKeyHelpRow24;
extern const char* const kKeyHelpRow25;
// The statistics rows written by ShowUserStats, each at most 79 columns (a long name is cut).
std::string UserStatsRow24(Door& door);
std::string UserStatsRow25(Door& door);
// The local colour the overlays and the shell leave: 13 on 0 with the drop file's graphics
// field "Y", else 7 on 0.
void RestoreOverlayColour(Door& door);
// Shows two rows in place of the status line (white on blue) until Alt-!: `self` is disabled
// while they stand, `other` (the other overlay's key) enabled, the cursor kept.
void ShowStatusOverlay(Door& door, TrapKey self, TrapKey other, const std::string& row24,
                       const std::string& row25);

}  // namespace zendaro
