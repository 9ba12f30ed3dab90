/*
 * Draws the two status rows below the scrolling region and checks them cell by cell, text and
 * colour. The clock in row 25 is redrawn in the middle of other output, so most tests move the
 * fixture's clock, write or read something, and then check that cursor, colour and the caller's
 * stream are as if nothing had happened. The last tests cover an overlay on those rows and a
 * display that is switched off.
 */
#include <gtest/gtest.h>

#include "console/input.h"
#include "console/output.h"
#include "console/status_line.h"
#include "support/console_test_helpers.h"

namespace zendaro::test {
namespace {

struct StatusFixture : DoorFixture {
  StatusFixture() {
    Remote(true);
    door->session.CallerName = "ABCDEFGHIJKL MNOPQRSTUVWX";  // 25 characters
    // Column 80 holds a mark that no drawing may touch.
    for (int row : {24, 25}) {
      screen.MoveCursor(row, 80);  // below the scrolling region: nothing scrolls
      screen.SetAttribute(0x4E);
      screen.Write("Z");
    }
    // Back to the top left, so that the text of a test starts at row 1, column 1.
    screen.MoveCursor(1, 1);
  }
  // Read from the screen, not from the door's own record. The time of entry and two blanks fill
  // the first seven columns of the text, so with StatusCol 12 the clock stands in columns 19 to
  // 23.
  std::string Clock() {
    int col = door->console.StatusCol + 7;
    return screen.RowText(25, col, col + 4);
  }
};

TEST(StatusLine, LayoutAndColours) {
  StatusFixture f;
  f.door->session.ConnectSpeed = " 19200 ";
  ClearScreen(*f.door);
  const std::string text = "14:25  14:30 - ABCDEFGHIJKL MNOPQRSTUVWX - Baud: 19200";
  ASSERT_EQ(text.size(), 54u);
  EXPECT_EQ(f.door->console.StatusCol, 12);
  // The 54 characters leave 25 of the 79 columns free: 11 before the text and 14 after it.
  EXPECT_EQ(f.screen.RowText(25, 1, 79), std::string(11, ' ') + text + std::string(14, ' '));
  EXPECT_EQ(f.screen.RowText(25, 19, 23), "14:30");
  for (int c = 1; c <= 79; ++c) EXPECT_EQ(f.screen.At(25, c).attr, kStatusCyan) << c;

  EXPECT_EQ(f.screen.RowText(24, 1, 79), "  (F3)=Help?" + std::string(21, ' ') + "Zendaro  1.0" +
                                             std::string(22, ' ') + "(F8)=User?  ");
  for (int c = 1; c <= 79; ++c) {
    // The blanks are coloured too: columns 13 to 33 are yellow like the title in 34 to 45, while
    // 46 to 67 and the last two are cyan.
    unsigned char want = c <= 12                ? kStatusWhite
                         : c <= 45              ? kStatusYellow
                         : (c >= 68 && c <= 77) ? kStatusWhite
                                                : kStatusCyan;
    EXPECT_EQ(f.screen.At(24, c).attr, want) << c;
  }
  EXPECT_EQ(f.screen.At(24, 34).ch, 'Z');  // the title at TitleCol + 1
  for (int row : {24, 25}) EXPECT_EQ(f.screen.At(row, 80), (Cell{'Z', 0x4E})) << row;

  EXPECT_EQ(f.door->session.ConnectSpeed, "19200");
  EXPECT_FALSE(f.door->traps.Enabled(TrapKey::kAlt1));
  EXPECT_TRUE(f.door->traps.Enabled(TrapKey::kF3));
  EXPECT_TRUE(f.door->traps.Enabled(TrapKey::kF8));
}

TEST(StatusLine, ClockFollowsTheMinute) {
  StatusFixture f;
  Door& d = *f.door;
  ClearScreen(d);
  PutText(d, "typing");
  f.clock.Set(14, 30, 59);
  RefreshClock(d);
  EXPECT_EQ(f.Clock(), "14:30");
  f.clock.Set(14, 31, 0);
  RefreshClock(d);
  EXPECT_EQ(f.Clock(), "14:31");
  EXPECT_EQ(f.screen.CursorRow(), 1);  // cursor and colour kept
  // Column 7 is just behind the six letters of "typing". The region has to end at row 23 again, or
  // later text would scroll the status rows away.
  EXPECT_EQ(f.screen.CursorCol(), 7);
  EXPECT_EQ(f.screen.RegionBottom(), 23);

  // An hour later with the same minute digits the clock stays until the next minute.
  f.clock.Set(15, 31, 0);
  RefreshClock(d);
  EXPECT_EQ(f.Clock(), "14:31");
  f.clock.Set(15, 32, 0);
  RefreshClock(d);
  EXPECT_EQ(f.Clock(), "15:32");
  for (int c = 0; c < 5; ++c) EXPECT_EQ(f.screen.At(25, 19 + c).attr, kStatusCyan);
  EXPECT_EQ(f.screen.At(25, 80), (Cell{'Z', 0x4E}));
}

TEST(StatusLine, ARedLineAtAMinuteChangeStaysRed) {
  StatusFixture f;
  Door& d = *f.door;
  ClearScreen(d);
  f.TakeOutput();
  f.clock.Set(14, 31, 0);
  SelectColour(d, Colour::Red);
  PutNewLine(d, "Alarm");
  // PutNewLine moves the clock on by itself. The caller gets one colour code and the text: the
  // clock is drawn on the local screen alone and does not change the colour in use.
  EXPECT_EQ(f.TakeOutput(), "\x1b[1;31mAlarm\r\n\r");
  EXPECT_EQ(f.Clock(), "14:31");
  for (int c = 1; c <= 5; ++c) EXPECT_EQ(f.screen.At(1, c).attr, 12) << c;
}

TEST(StatusLine, TheTypingColourSurvivesTheClock) {
  StatusFixture f;
  Door& d = *f.door;
  f.clock.Set(14, 30, 30);
  // The clock was set by hand; without this the jump would be charged to the caller as time spent.
  d.session.LastTick = d.Now();
  ClearScreen(d);
  Timeline t(f);
  t.OnLine(0, "ab").OnLine(45, "cd\r");  // the minute changes in between
  EXPECT_EQ(ReadReply(d, "> "), "abcd");
  EXPECT_EQ(f.Clock(), "14:31");
  EXPECT_EQ(f.screen.RowText(1, 1, 6), "> abcd");
  for (int c = 3; c <= 6; ++c) EXPECT_EQ(f.screen.At(1, c).attr, 13) << c;
}

TEST(StatusLine, AnOverlayFreezesTheClock) {
  StatusFixture f;
  Door& d = *f.door;
  ClearScreen(d);
  PutText(d, "abc");
  // Key help drawn: the overlay protocol of the keys that draw one.
  WriteStatusRow(d, 24, 1, kStatusWhite, std::string(79, 'h'));
  WriteStatusRow(d, 25, 1, kStatusWhite, std::string(79, 'h'));
  // Drawing the rows must not move the place for text: the "x" below has to land right behind
  // "abc".
  f.screen.MoveCursor(1, 4);
  d.console.StatusOverlay = true;
  f.clock.Set(14, 32, 0);
  PutNewLine(d, "x");
  EXPECT_EQ(f.screen.RowText(25, 1, 79), std::string(79, 'h'));
  // The minute is still followed under the overlay, though nothing is drawn.
  EXPECT_EQ(d.console.LastClock, "14:32");

  // Alt-! brings the status line back with the time of now, without clearing the screens.
  f.TakeOutput();
  f.screen.MoveCursor(2, 5);
  RedrawStatus(d);
  EXPECT_EQ(f.TakeOutput(), "");
  EXPECT_EQ(f.Clock(), "14:32");
  EXPECT_EQ(f.screen.RowText(1, 1, 4), "abcx");
  EXPECT_EQ(f.screen.CursorRow(), 2);
  EXPECT_EQ(f.screen.CursorCol(), 5);
  EXPECT_EQ(d.console.LocalColour, 13);
  EXPECT_FALSE(d.console.StatusOverlay);
}

TEST(StatusLine, DisplayOffRedrawClearsOnlyTheCallersScreen) {
  StatusFixture f;
  f.door->session.DisplayOn = false;
  RedrawStatus(*f.door);
  // Here the caller's screen is cleared with a form feed, while with the display on, as above, a
  // redraw sends nothing. The local rows stay blank.
  EXPECT_EQ(f.TakeOutput(), "\x1b[1;32m\f\r\n\r");
  EXPECT_EQ(f.screen.RowText(24, 1, 79), std::string(79, ' '));
  EXPECT_EQ(f.screen.RowText(25, 1, 79), std::string(79, ' '));
}

}  // namespace
}  // namespace zendaro::test
