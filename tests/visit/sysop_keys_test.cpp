/*
 * Drives the SysOp's keys against a door built on fakes and checks what each one changes: the time
 * left, the local screen, the drop file's flags, the caller's line and the way the visit ends. A
 * test presses a key on the fake keyboard and has the door's traps service it at once, then reads
 * the result from the door's state, the screen cells and the bytes sent. Most keys must leave the
 * caller's output empty, so that check recurs. The F7 tests run the key to the end of the visit
 * and also look at settlement, the game log and how often the drop file was written.
 */
#include "visit/sysop_keys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "console/output.h"
#include "console/status_line.h"
#include "console/time_limit.h"
#include "game/visit_records.h"
#include "records/game_log.h"
#include "support/console_test_helpers.h"
#include "support/door_fixture.h"
#include "support/fakes.h"
#include "support/sample_drop_file.h"
#include "visit/session_drop_file.h"
#include "visit/ways_out.h"

namespace zendaro {
namespace {

using test::DoorFixture;

// A door that has already read its drop file and bound its keys, as a visit stands before any
// game; remote unless `local` is asked for.
struct KeysDoor : DoorFixture {
  explicit KeysDoor(bool local = false) {
    if (local) {
      Local();
    } else {
      Remote();
    }
    // The file and its path must both be in place before ReadDropFile, which fills the session
    // from them.
    files.Put("PCBOARD.SYS", test::SampleDropFile().bytes);
    door->session.DropFilePath = "PCBOARD.SYS";
    ReadDropFile(*door);
    // Set after the read, which fills the same structure, so the bell toggle starts from a known
    // off.
    door->session.DropFile.PageBellFlag = " 0";
    BindSysOpKeys(*door);
  }
  // Queues the key and services the traps in the same call, so its whole effect is there on
  // return. A key that ends the visit needs PressToEnd instead.
  void Press(unsigned char scan) {
    keyboard.Press(ExtendedKey(scan));
    door->traps.Service();
  }
  // Presses a key that may end the visit; true when it did.
  bool PressToEnd(unsigned char scan) {
    return RunUntilEnd([&] { Press(scan); });
  }
};

// F1 adds 60 seconds and one credit minute. 230 s becomes 290 s, 4.83 minutes, shown as 5, and
// warning level 2 goes back to 0; 100 s becomes 160 s, 2.67 minutes, shown as 3, and level 4
// stays.
TEST(SysOpKeys, AddMinuteShowsTheTimeAndResetsTheWarningsAboveFiveMinutes) {
  struct Case {
    float secondsLeft;
    int warningLevel;
    const char* shown;
    int warningAfter;
  } cases[] = {
      {230, 2, "Temp time remaining: 5 min.", 0},  // 3:50 after the "(4)" warning
      {100, 4, "Temp time remaining: 3 min.", 4},  // still inside the warnings
      {210, 0, "Temp time remaining: 4 min.", 0},  // 270 s is 4.5 min: halves to even
      {1800, 0, "Temp time remaining: 31 min.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    KeysDoor f;
    f.door->session.SecondsLeft = c.secondsLeft;
    f.door->session.CreditMinutes = 2;
    f.door->console.WarningLevel = c.warningLevel;
    // An arbitrary position away from row 1, to show that the key puts the cursor back after
    // writing its message there.
    f.screen.MoveCursor(7, 12);
    f.Press(kScanF1);
    EXPECT_FLOAT_EQ(f.door->session.SecondsLeft, c.secondsLeft + 60);
    EXPECT_FLOAT_EQ(f.door->session.CreditMinutes, 3);
    EXPECT_EQ(f.door->console.WarningLevel, c.warningAfter);
    std::string shown = c.shown;
    EXPECT_EQ(f.screen.RowText(1, 1, static_cast<int>(shown.size())), shown);
    EXPECT_EQ(f.screen.At(1, 1).attr, 0x1E);
    EXPECT_EQ(f.screen.CursorRow(), 7);
    EXPECT_EQ(f.screen.CursorCol(), 12);
    EXPECT_EQ(f.door->console.LocalColour, 13);
    EXPECT_EQ(f.line.output, "");  // the caller is not told
  }
}

// Three presses take 120 s down to -60 s and the credit from 0 to -3. Nothing stops at zero, and
// the warning level is left as it was.
TEST(SysOpKeys, SubtractMinuteHasNoLowerBound) {
  KeysDoor f;
  f.door->session.SecondsLeft = 120;
  f.door->console.WarningLevel = 4;
  for (int i = 0; i < 3; ++i) f.Press(kScanF2);
  EXPECT_FLOAT_EQ(f.door->session.SecondsLeft, -60);
  EXPECT_FLOAT_EQ(f.door->session.CreditMinutes, -3);
  EXPECT_EQ(f.door->console.WarningLevel, 4);
  // The minus sign takes the place of the blank before a positive number, so the text stays 27
  // characters long; the 28th cell read here is a blank.
  EXPECT_EQ(f.screen.RowText(1, 1, 28), "Temp time remaining:-1 min. ");
  EXPECT_EQ(f.line.output, "");
  // The next time check ends the visit.
  f.door->console.LastKeyTime = f.door->Now();
  EXPECT_TRUE(f.RunUntilEnd([&] { TimeCheck(*f.door); }));
  EXPECT_THAT(f.line.output, testing::HasSubstr("CAUTION: Auto return to BBS in (0) min.!"));
}

// Level 2 belongs to the "(4)" warning and level 1 to the "(5)" one. F1 lifts 230 s to 290 s and
// resets the level, so the next check starts again at "(5)" instead of staying silent until a
// later warning.
TEST(SysOpKeys, AfterAddMinuteTheWarningsAreGivenAgain) {
  KeysDoor f;
  f.door->console.LastKeyTime = f.door->Now();
  f.door->session.SecondsLeft = 230;
  TimeCheck(*f.door);
  EXPECT_EQ(f.door->console.WarningLevel, 2);  // the "(4)" warning
  // Stands for the first warning having been shown, so the text checked below is that of the
  // second.
  f.door->console.WarningPending = false;
  f.Press(kScanF1);
  TimeCheck(*f.door);
  EXPECT_EQ(f.door->console.WarningLevel, 1);
  EXPECT_EQ(f.door->console.WarningText, "CAUTION: Auto return to BBS in (5) min.!");
}

TEST(SysOpKeys, KeyHelpReplacesTheStatusRowsUntilAltBang) {
  KeysDoor f;
  ClearScreen(*f.door);  // the status line as the visit shows it
  // Empties what the set-up sent, here and after the prompt, so that the empty output checked at
  // the end speaks for the keys alone.
  f.TakeOutput();
  PutText(*f.door, "Your bet?");
  f.TakeOutput();
  f.Press(kScanF3);
  EXPECT_EQ(f.screen.RowText(24, 1, 79),
            " (F1)=Add Time  (F2)=Sub Time  (F4)=Printer Toggle  (F5)=Page Bell  (F6)=Shell ");
  EXPECT_EQ(f.screen.RowText(25, 1, 79),
            "  (F7)=PCBoard  (F8)=User Stats  (F9)=Display  (F10)=Chat    (Alt-!) returns?  ");
  for (int col = 1; col <= 79; ++col) {
    EXPECT_EQ(f.screen.At(24, col).attr, 0x1F) << col;
    EXPECT_EQ(f.screen.At(25, col).attr, 0x1F) << col;
  }
  EXPECT_EQ(f.screen.At(24, 80), Cell{});  // column 80 is never written
  EXPECT_EQ(f.screen.RegionBottom(), 23);
  // Back behind the nine characters of "Your bet?", where the caller's typing goes on.
  EXPECT_EQ(f.screen.CursorRow(), 1);
  EXPECT_EQ(f.screen.CursorCol(), 10);
  EXPECT_EQ(f.door->console.LocalColour, 13);
  EXPECT_TRUE(f.door->console.StatusOverlay);
  // The key whose page is showing is disabled while the other page's key stays enabled; F8 below
  // swaps the two. Alt-! is enabled only while a page covers the status line.
  EXPECT_FALSE(f.door->traps.Enabled(TrapKey::kF3));
  EXPECT_TRUE(f.door->traps.Enabled(TrapKey::kF8));
  EXPECT_TRUE(f.door->traps.Enabled(TrapKey::kAlt1));

  // F3 again does nothing: the rows stay, and the key goes nowhere.
  f.screen.MoveCursor(5, 5);
  f.Press(kScanF3);
  EXPECT_EQ(f.screen.CursorRow(), 5);
  EXPECT_EQ(f.screen.RowText(24, 2, 14), "(F1)=Add Time");

  // F8 replaces the help by the statistics.
  f.Press(kScanF8);
  EXPECT_EQ(f.screen.RowText(24, 1, 15), "  User's name: ");
  EXPECT_TRUE(f.door->traps.Enabled(TrapKey::kF3));
  EXPECT_FALSE(f.door->traps.Enabled(TrapKey::kF8));

  // Alt-! brings the status line back without clearing either screen.
  f.Press(kScanAlt1);
  EXPECT_EQ(f.screen.RowText(24, 1, 12), "  (F3)=Help?");
  EXPECT_FALSE(f.door->console.StatusOverlay);
  EXPECT_FALSE(f.door->traps.Enabled(TrapKey::kAlt1));
  EXPECT_EQ(f.line.output, "");
  // The prompt on row 1 has outlasted all three changes of the bottom rows.
  EXPECT_EQ(f.screen.RowText(1, 1, 9), "Your bet?");
}

TEST(SysOpKeys, F10OpensTheChatWhileARemoteReplyIsAwaited) {
  KeysDoor f;
  EXPECT_FALSE(f.door->traps.Enabled(TrapKey::kF10));
  f.Press(kScanF10);  // not enabled outside a reply
  EXPECT_EQ(f.line.output, "");
  f.door->traps.SetMode(KeyMode::kChatOffered);
  // Both keys are queued before the one Service call because the chat runs inside it: the ESC has
  // to be waiting already for the chat to end and the call to return.
  f.keyboard.Press(ExtendedKey(kScanF10));
  f.keyboard.Press("\x1b");  // the SysOp's ESC ends it
  f.door->traps.Service();
  const std::string sent = f.TakeOutput();
  EXPECT_THAT(sent, testing::HasSubstr("SysOp chat active at 14:30."));
  EXPECT_THAT(sent, testing::HasSubstr("SysOp chat ended at 14:30."));
  // The chat leaves F10 disabled, although the mode set above had enabled it.
  EXPECT_FALSE(f.door->traps.Enabled(TrapKey::kF10));
}

// With graphics mode "7" the key leaves local colour 7, where the help test above ends with 13.
TEST(SysOpKeys, KeyHelpWithoutGraphicsLeavesGrey) {
  KeysDoor f;
  f.door->session.DropFile.graphicsMode = "7";
  f.Press(kScanF3);
  EXPECT_EQ(f.door->console.LocalColour, 7);
}

// Each message moves down two rows, one for its own line and one for the empty line before the
// next, hence rows 5, 7, 9 and 11. The bell sounds only when it is switched on, so the count stays
// at 1 after the second F5.
TEST(SysOpKeys, PrinterAndPageBellToggle) {
  KeysDoor f;
  f.screen.MoveCursor(4, 6);  // the empty line ends the line the cursor is on
  f.Press(kScanF4);
  EXPECT_EQ(f.door->session.DropFile.PrinterFlag, "-1");
  EXPECT_EQ(f.screen.RowText(5, 1, 15), "(Printer is on)");
  EXPECT_EQ(f.screen.At(5, 1).attr, 15);
  f.Press(kScanF4);
  EXPECT_EQ(f.door->session.DropFile.PrinterFlag, " 0");  // back to what the BBS gave
  EXPECT_EQ(f.screen.RowText(7, 1, 16), "(Printer is off)");
  EXPECT_EQ(f.door->console.LocalColour, 15);

  f.Press(kScanF5);
  EXPECT_EQ(f.door->session.DropFile.PageBellFlag, "-1");
  EXPECT_EQ(f.screen.RowText(9, 1, 14), "(Page bell on)");
  EXPECT_EQ(f.keyboard.beeps, 1);
  f.Press(kScanF5);
  EXPECT_EQ(f.door->session.DropFile.PageBellFlag, " 0");
  EXPECT_EQ(f.screen.RowText(11, 1, 15), "(Page bell off)");
  EXPECT_EQ(f.keyboard.beeps, 1);
  EXPECT_EQ(f.line.output, "");

  // A flag in neither form counts as off.
  f.door->session.DropFile.PrinterFlag = "xx";
  f.door->session.DropFile.PageBellFlag = "";
  f.Press(kScanF4);
  f.Press(kScanF5);
  EXPECT_EQ(f.door->session.DropFile.PrinterFlag, "-1");
  EXPECT_EQ(f.door->session.DropFile.PageBellFlag, "-1");
  EXPECT_EQ(f.keyboard.beeps, 2);
}

// With no game under way there is nothing to settle: `settled` stays false and no game log is
// created. The drop file is still written once and the line closed.
TEST(SysOpKeys, SysOpReturnBeforeTheGameEndsTheVisitWithoutSettling) {
  KeysDoor f;
  SelectColour(*f.door, Colour::Yellow);  // a colour waiting is dropped
  EXPECT_TRUE(f.PressToEnd(kScanF7));
  EXPECT_TRUE(f.door->leaving.sysOpReturned);
  EXPECT_FALSE(f.door->settled);
  const std::string expected = std::string("\r\n\r") + "\x1b[1;32m\r\n\r" + "\x1b[1;31mThe SysOp" +
                               "\x1b[1;37m has returned you back to " + "\x1b[1;36mTest BBS" +
                               "\x1b[1;37m ...\r\n\r";
  // Only the start is compared, so the exact colours and line ends of the message are fixed while
  // later output stays open, apart from the farewell ruled out next.
  EXPECT_EQ(f.line.output.substr(0, expected.size()), expected);
  EXPECT_THAT(f.line.output, testing::Not(testing::HasSubstr("Have a good")));
  EXPECT_TRUE(f.line.closed);
  EXPECT_EQ(f.DropFileWrites(), 1);
  EXPECT_FALSE(f.files.Has(kGameLogName));
}

TEST(SysOpKeys, SysOpReturnDuringAScoreGameSettlesItFirst) {
  KeysDoor f;
  f.ScoreGameInProgress();
  EXPECT_TRUE(f.PressToEnd(kScanF7));
  EXPECT_TRUE(f.door->settled);
  // The stored balance of 130 and the logged win of $30 must come from the same settlement.
  EXPECT_EQ(DecodePlayer(f.files.Get(kPlayerFileName)).balance, 130);
  EXPECT_THAT(f.files.Get(kGameLogName),
              testing::HasSubstr("JOHN Smith played The Dealer for score and won $30."));
  // The message comes before the settlement, and no farewell after it.
  EXPECT_THAT(f.line.output, testing::HasSubstr("\x1b[1;36mTest BBS\x1b[1;37m ...\r\n\r"));
  EXPECT_THAT(f.line.output, testing::Not(testing::HasSubstr("Have a good")));
  EXPECT_EQ(f.DropFileWrites(), 1);
}

// A host's stop signal (or the carrier lost) while the key's message goes out, before the key
// has settled: the carrier-dropped way out settles the game, once.
TEST(SysOpKeys, AStopDuringTheReturnKeysMessageStillSettlesTheGameOnce) {
  KeysDoor f;
  f.ScoreGameInProgress();
  test::FakeStopSignals stop;
  f.door->platform.stopSignals = &stop;
  // True as soon as F7 has marked the visit as returned, which is before its message is out, so
  // the stop lands between the key and its settlement.
  stop.arrives = [&f] { return f.door->leaving.sysOpReturned; };
  EXPECT_TRUE(f.PressToEnd(kScanF7));
  EXPECT_TRUE(stop.requested);
  // The stop overtakes the key: the visit counts as ended by the host, though F7 began it.
  EXPECT_EQ(f.endedBy, EndReason::kHostStop);
  EXPECT_TRUE(f.door->settled);
  EXPECT_EQ(DecodePlayer(f.files.Get(kPlayerFileName)).balance, 130);
  const std::string log = f.files.Get(kGameLogName);
  // A second settlement would add a second entry here.
  EXPECT_EQ(test::Count(log, "played The Dealer"), 1u) << log;
  EXPECT_EQ(f.DropFileWrites(), 1);
}

// F7 starts its own way out from inside another one. The steps both share must still happen once:
// one drop file write and one raising of DTR.
TEST(SysOpKeys, SysOpReturnDuringTheFarewellEndsItWithoutTheRest) {
  KeysDoor f;
  f.keyboard.Press(ExtendedKey(kScanF7));  // serviced by the farewell's first output
  f.TakeWayOutFor(EndReason::kFinished);
  EXPECT_TRUE(f.door->leaving.sysOpReturned);
  EXPECT_THAT(f.line.output, testing::HasSubstr("The SysOp\x1b[1;37m has returned you back to "));
  EXPECT_THAT(f.line.output, testing::Not(testing::HasSubstr("Have a good")));
  EXPECT_EQ(f.DropFileWrites(), 1);
  EXPECT_TRUE(f.line.closed);
  EXPECT_EQ(f.line.dtrRaised, 1);
}

TEST(SysOpReturn, NamesTheSysOpByFirstNameWhenConfigured) {
  KeysDoor f;
  f.door->settings.SysOpFirstName = "Marge";
  // Set to show that it is left out: the colour code must follow "Marge" directly. With no name
  // configured the message says "The SysOp", as in the tests above.
  f.door->settings.SysOpLastName = "Lee";
  EXPECT_TRUE(f.PressToEnd(kScanF7));
  EXPECT_THAT(f.line.output,
              testing::HasSubstr("\x1b[1;31mMarge\x1b[1;37m has returned you back to "));
}

TEST(SysOpKeys, DisplayOffAndOnInALocalVisit) {
  KeysDoor f(/*local=*/true);
  ClearScreen(*f.door);
  PutNewLine(*f.door, "before");
  f.Press(kScanF9);
  EXPECT_FALSE(f.door->session.DisplayOn);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(f.screen.RowText(row), std::string(80, ' '));
  // The status line is gone too, so all 25 rows are free for output.
  EXPECT_EQ(f.screen.RegionBottom(), 25);
  PutText(*f.door, "still shown");  // local output goes on in a local visit
  EXPECT_EQ(f.screen.RowText(1, 1, 11), "still shown");

  f.Press(kScanF9);
  EXPECT_TRUE(f.door->session.DisplayOn);
  EXPECT_EQ(f.screen.RowText(24, 1, 12), "  (F3)=Help?");
  EXPECT_EQ(f.screen.RowText(1, 1, 19), "(Screen Display On)");
  // The message takes row 1 and an empty line follows, which leaves the cursor on row 3.
  EXPECT_EQ(f.screen.CursorRow(), 3);
}

// Switching the display on sends the caller a form feed as well, so both screens start afresh
// together. With the display off, text still reaches the caller but not the local screen.
TEST(SysOpKeys, DisplayOnInARemoteVisitClearsTheCallersScreen) {
  KeysDoor f;
  f.door->session.DisplayOn = false;
  f.Press(kScanF9);
  EXPECT_TRUE(f.door->session.DisplayOn);
  EXPECT_EQ(f.TakeOutput(), "\x1b[1;32m\f\r\n\r");
  EXPECT_EQ(f.screen.RowText(1, 1, 19), "(Screen Display On)");
  f.Press(kScanF9);
  EXPECT_FALSE(f.door->session.DisplayOn);
  PutText(*f.door, "hidden");
  EXPECT_EQ(f.screen.RowText(1), std::string(80, ' '));
  // The exact match also shows that switching off sent no form feed.
  EXPECT_EQ(f.TakeOutput(), "\x1b[1;32mhidden");
}

}  // namespace
}  // namespace zendaro
