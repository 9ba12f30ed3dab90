#pragma once
// The SysOp's status line on local rows 24 and 25 (never seen by the caller), its clock, and
// the overlay state in which the same rows show the key help or the caller's statistics.
// Column 80 of both rows is never written.
#include <string>

#include "door/door.h"

namespace zendaro {

// Draws rows 24 and 25; when no overlay is shown, clears both screens first (form feed).
void RedrawStatus(Door& door);
// Rewrites the clock on row 25 when the minute has changed, keeping cursor and colours.
void RefreshClock(Door& door);
// Seconds from `now` (seconds since midnight) until the clock's minute digits next change.
double SecondsToNextClockMinute(double now);

// PC attributes of the status rows.
constexpr unsigned char kStatusCyan = 0x1B;    // 11 on 1
constexpr unsigned char kStatusWhite = 0x1F;   // 15 on 1
constexpr unsigned char kStatusYellow = 0x1E;  // 14 on 1

// Writes `text` on a status row at `col` in `attr`, clipped so column 80 stays untouched.
void WriteStatusRow(Door& door, int row, int col, unsigned char attr, const std::string& text);

}  // namespace zendaro
