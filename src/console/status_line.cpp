/*
 * Draws the SysOp's two bottom rows and keeps their clock current. RedrawStatus lays out both rows
 * and records in StatusCol where the text of row 25 begins; RefreshClock relies on that column to
 * overwrite the clock alone. After drawing, both leave rows 1 to 23 as the scrolling region, so
 * session output does not move the status rows.
 */
#include "console/status_line.h"

#include <cmath>
#include <optional>

#include "base/locations.h"
#include "base/text.h"
#include "console/output.h"
#include "env/clock.h"

namespace zendaro {

void WriteStatusRow(Door& door, int row, int col, unsigned char attr, const std::string& text) {
  if (col < 1) col = 1;
  if (col > 79) return;
  LocalScreen& s = door.screen();
  s.MoveCursor(row, col);
  s.SetAttribute(attr);
  // At column 68 this leaves room for 12 characters, columns 68 to 79.
  s.Write(text.substr(0, static_cast<size_t>(80 - col)));
}

void RedrawStatus(Door& door) {
  Section section(door, location::kRedrawStatus);
  Session& ss = door.session;
  ConsoleState& c = door.console;
  LocalScreen& s = door.screen();
  ss.ConnectSpeed = RemoveSpaces(ss.ConnectSpeed);
  if (!c.StatusOverlay) PutFormFeed(door);
  door.traps.SetOverlay(Overlay::kNone);
  // An overlay stood over the session's output: the cursor goes back to it.
  std::optional<SavedCursor> saved;
  if (c.StatusOverlay) saved.emplace(s);
  s.SetScrollRegion(1, 25);
  if (!ss.DisplayOn && !ss.LocalMode) return;
  std::string clock = HourMinuteText(door.clock().Now());
  const std::string blank(79, ' ');
  WriteStatusRow(door, 24, 1, kStatusCyan, blank);
  std::string statusText =
      ss.LogonTime + "  " + clock + " - " + ss.CallerName + " - " + "Baud: " + ss.ConnectSpeed;
  // Centred over 79 columns: a text of 59 characters starts at column 10. RefreshClock needs the
  // value later.
  c.StatusCol = (79 - static_cast<int>(statusText.size())) / 2;
  WriteStatusRow(door, 25, 1, kStatusCyan, blank);
  WriteStatusRow(door, 25, c.StatusCol, kStatusCyan, statusText);
  WriteStatusRow(door, 24, 68, kStatusWhite, "(F8)=User?");
  std::string title = ss.DoorName + "  " + ss.DoorVersion;
  int titleCol = (79 - static_cast<int>(title.size())) / 2;
  WriteStatusRow(door, 24, 1, kStatusWhite, "  (F3)=Help?");
  // The padding starts right after the 12 characters of the F3 hint. A title of 19 characters has
  // titleCol 30, so 18 spaces go first and the title begins at column 31.
  WriteStatusRow(door, 24, 13, kStatusYellow,
                 std::string(static_cast<size_t>(titleCol > 12 ? titleCol - 12 : 0), ' ') + title);
  s.SetScrollRegion(1, 23);
  SelectColour(door, Colour::Green);
  s.MoveCursor(1, 1);
  // Set after SelectColour(Green), which would otherwise decide the local colour.
  if (c.StatusOverlay) c.LocalColour = kLocalMagenta;
  c.StatusOverlay = false;
}

double SecondsToNextClockMinute(double now) {
  // The result is above 0 and at most 60: 125 gives 55, and an exact minute such as 120 gives 60,
  // so a wait built on it is not zero.
  return 60.0 - std::fmod(now, 60.0);
}

void RefreshClock(Door& door) {
  Section section(door, location::kRefreshClock);
  Session& ss = door.session;
  ConsoleState& c = door.console;
  if (!ss.DisplayOn && !ss.LocalMode) return;
  std::string clock = HourMinuteText(door.clock().Now());
  // Compares the two minute digits. An empty LastClock, as at the start, counts as changed.
  if (c.LastClock.size() >= 5 && clock.substr(3, 2) == c.LastClock.substr(3, 2)) return;
  SavedCursor saved(door.screen(), SavedCursor::Keep::kCursorAndAttribute);
  // Recorded under an overlay too, though nothing is drawn then; RedrawStatus reads the time
  // afresh.
  c.LastClock = clock;
  if (!c.StatusOverlay) {
    // The clock row lies outside the scrolling region; writing five cells never scrolls.
    WriteStatusRow(door, 25, c.StatusCol + 7, kStatusCyan, clock);
  }
  door.screen().SetScrollRegion(1, 23);
}

}  // namespace zendaro
