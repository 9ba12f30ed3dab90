#pragma once
// The SysOp's function keys on the local keyboard. BindSysOpKeys binds every handler (F1..F10,
// Alt-!); start-up enables F1..F8, the line set-up F9. Each handler runs at a safe point
// between two steps of whatever the door is doing and returns to it, but for SysOpReturn.
// Messages of the keys go to the local screen only, except F7's and the shell's. F6 and F8
// are in shell_stats.h.
#include <string>

#include "door/door.h"

namespace zendaro {

void BindSysOpKeys(Door& door);
void AddMinute(Door& door);       // F1
void SubtractMinute(Door& door);  // F2
void ShowKeyHelp(Door& door);     // F3
void TogglePrinter(Door& door);   // F4
void TogglePageBell(Door& door);  // F5
// F7: shows the return message, sent at once, and ends the visit (VisitEnding{kSysOpReturn});
// the way out settles an unfinished game and shows no farewell. Never returns.
[[noreturn]] void SysOpReturn(Door& door);
void ToggleDisplay(Door& door);  // F9

// The key-help rows written by ShowKeyHelp.
extern const char* const kKeyHelpRow24;
extern const char* const kKeyHelpRow25;
// The local colour the overlays and the shell leave: 13 on 0 with the drop file's graphics
// field "Y", else 7 on 0.
void RestoreOverlayColour(Door& door);
// Shows two rows in place of the status line (white on blue) until Alt-!, as `overlay` (which
// says the keys live while they stand), the cursor kept.
void ShowStatusOverlay(Door& door, Overlay overlay, const std::string& row24,
                       const std::string& row25);

}  // namespace zendaro
