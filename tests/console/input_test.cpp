#include "console/input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "console/output.h"
#include "support/console_test_helpers.h"
#include "support/line_fakes.h"
#include "wire/caller_line.h"

namespace zendaro::test {
namespace {

TEST(ReadReply, EchoBytesOnAGraphicsLine) {
  DoorFixture f;
  f.Remote(true);
  f.line.Type("ab\r");
  EXPECT_EQ(ReadReply(*f.door, "? "), "ab");
  EXPECT_EQ(f.TakeOutput(),
            kGreen + "? " + kMagenta + "a" + kMagenta + "b" + kMagenta + "\r" + "\r\n\r");
  EXPECT_EQ(f.door->console.Reply, "ab");
  EXPECT_EQ(f.door->console.PendingColour, kGreen);  // the next text comes out green

  // Locally: the prompt in its colour, the typed keys in magenta, the cursor on the next row.
  EXPECT_EQ(f.screen.RowText(1, 1, 5), "? ab ");
  EXPECT_EQ(f.screen.At(1, 1).attr, 10);
  EXPECT_EQ(f.screen.At(1, 3).attr, 13);
  EXPECT_EQ(f.screen.At(1, 4).attr, 13);
  EXPECT_EQ(f.screen.CursorRow(), 2);
  EXPECT_EQ(f.screen.CursorCol(), 1);
}

TEST(ReadReply, EchoBytesWithoutGraphics) {
  DoorFixture f;
  f.Remote(false);
  f.line.Type("ab\r");
  EXPECT_EQ(ReadReply(*f.door, "? "), "ab");
  EXPECT_EQ(f.TakeOutput(), "? ab\r\r\n\r");
  EXPECT_EQ(f.screen.At(1, 3).attr, 7);
}

TEST(ReadReply, The255thKeyEndsTheReplyAt254) {
  DoorFixture f;
  f.Remote(true);
  f.line.Type(std::string(255, 'x') + "yz\r");
  std::string reply = ReadReply(*f.door);
  EXPECT_EQ(reply, std::string(254, 'x'));
  std::string expected = kGreen;
  for (int i = 0; i < 255; ++i) expected += kMagenta + "x";
  // The full reply ends as if Enter was pressed: a line end, then the reply's own.
  expected += kMagenta + "\r\n\r" + "\r\n\r";
  EXPECT_EQ(f.TakeOutput(), expected);
  EXPECT_EQ(f.line.input.size(), 3u);  // "yz\r" waits for the next question
  EXPECT_EQ(ReadReply(*f.door), "yz");
}

TEST(ReadReply, EraseKeys) {
  DoorFixture f;
  f.Remote(true);
  f.line.Type(
      "ab\bc\x7f"
      "d\r");
  EXPECT_EQ(ReadReply(*f.door, "? "), "ad");
  EXPECT_EQ(f.TakeOutput(), kGreen + "? " + kMagenta + "a" + kMagenta + "b" + "\b \b" + kMagenta +
                                "c" + "\b \b" + kMagenta + "d" + kMagenta + "\r" + "\r\n\r");
  EXPECT_EQ(f.screen.RowText(1, 1, 5), "? ad ");
}

TEST(ReadReply, EraseOnAnEmptyReplyDoesNothingAndIsNoActivity) {
  DoorFixture f;
  f.Remote(true);
  // An erase with nothing typed, control keys and bytes above 126 are no keystrokes: the
  // keyboard time-out still falls 300 seconds after the wait began.
  Timeline t(f);
  t.OnLine(100, "\b").OnLine(200, "\x7f").OnLine(250, "\n\x1b\x01\x80\xff\t");
  EXPECT_TRUE(f.RunUntilEnd([&] { ReadReply(*f.door, "? "); }));
  EXPECT_TRUE(t.Done());
  EXPECT_NEAR(t.Elapsed(), 300.0, 0.05);
  std::string out = f.TakeOutput();
  EXPECT_EQ(out.find('\b'), std::string::npos);
  EXPECT_THAT(out, testing::HasSubstr("Keyboard timeout!"));
  EXPECT_EQ(f.screen.RowText(1, 1, 3), "?  ");
}

TEST(ReadReply, LfControlsAndAnArrowKeyIgnored) {
  DoorFixture f;
  f.Remote(true);
  f.line.Type("\x1b[A\n\x01\x80z\r");
  EXPECT_EQ(ReadReply(*f.door), "z");
  EXPECT_EQ(f.TakeOutput(), kGreen + kMagenta + "z" + kMagenta + "\r" + "\r\n\r");
}

// The caller's terminal keys inside a reply (arrows, Delete, Home, F1, on both kinds of
// terminal) leave it and its echo as if they had not been typed, also when a sequence arrives
// split over several reads; a lone ESC stays ignored and the key after it counts.
TEST(ReadReply, TerminalKeysInsideAReplyAreNotTyping) {
  const std::vector<std::string> pieces = {
      "5", "7", "\x1b[3~", "\x1b[D", "\x1b[A", "\x1bOP", "\x1b[[A", "\x1b[1;5C", "\x1b[H",   "\x1b",
      "[", "1", "5",       "~",      "\x1bO",  "Q",      "\x1b",    "x",         "\x1b[2\b", "\r"};
  DoorFixture f;
  f.Remote(true);
  Timeline t(f);
  for (size_t i = 0; i < pieces.size(); ++i) t.OnLine(double(i + 1), pieces[i]);
  EXPECT_EQ(ReadReply(*f.door, "? "), "57");
  EXPECT_EQ(f.TakeOutput(), kGreen + "? " + kMagenta + "5" + kMagenta + "7" + kMagenta + "x" +
                                "\b \b" + kMagenta + "\r" + "\r\n\r");
  EXPECT_EQ(f.screen.RowText(1, 1, 6), "? 57  ");
}

// A caller whose terminal sends only arrow keys is idle: the time-out falls 300 seconds after
// the last real key.
TEST(ReadReply, TerminalKeysAreNoActivity) {
  DoorFixture f;
  f.Remote(true);
  Timeline t(f);
  t.OnLine(10, "a").OnLine(100, "\x1b[A").OnLine(200, "\x1bOP").OnLine(300, "\x1b[3~");
  EXPECT_TRUE(f.RunUntilEnd([&] { ReadReply(*f.door, "? "); }));
  EXPECT_TRUE(t.Done());
  EXPECT_NEAR(t.Elapsed(), 310.0, 0.05);
  EXPECT_THAT(f.TakeOutput(), testing::HasSubstr("Keyboard timeout!"));
}

// The caller's line wrapped as start-up wraps it for `settings`.
void WrapLine(DoorFixture& f, TelnetMode telnet, bool utf8) {
  LineSettings settings;
  settings.telnet = telnet;
  settings.utf8Caller = utf8;
  f.door->line = WrapCallerLine(std::move(f.door->line), settings, false);
}

// Over telnet the protocol never reaches the reply or the echo: Enter as CR NUL, CR LF or LF
// ends a reply once, commands inside a reply vanish, and the door's offer goes out first.
TEST(ReadReply, OverATelnetLine) {
  DoorFixture f;
  f.Remote(true);
  WrapLine(f, TelnetMode::kOn, false);
  EXPECT_EQ(f.TakeOutput(), "\xff\xfb\x01\xff\xfb\x03");
  f.line.Type(
      std::string("a\xff\xf1"
                  "b\xff\xfa\x1f\0\x50\0\x18\xff\xf0\r\0",
                  15));
  f.line.Type("c\r\nd\ne\xff\xff\r");
  EXPECT_EQ(ReadReply(*f.door), "ab");
  EXPECT_EQ(f.TakeOutput(), kGreen + kMagenta + "a" + kMagenta + "b" + kMagenta + "\r\r\n\r");
  EXPECT_EQ(ReadReply(*f.door), "c");
  EXPECT_EQ(ReadReply(*f.door), "d");
  EXPECT_EQ(ReadReply(*f.door), "e");  // the 255 typed is no key
  EXPECT_EQ(f.line.input.size(), 0u);
}

// A client that sends nothing but keep-alives (and option chatter) is an idle caller.
TEST(ReadReply, TelnetKeepAlivesAreNoActivity) {
  DoorFixture f;
  f.Remote(true);
  WrapLine(f, TelnetMode::kOn, false);
  Timeline t(f);
  t.OnLine(5, "x");
  for (int at = 30; at <= 330; at += 30)
    t.OnLine(at, at % 60 ? "\xff\xf1" : "\xff\xf6\xff\xfd\x01");
  EXPECT_TRUE(f.RunUntilEnd([&] { ReadReply(*f.door, "? "); }));
  EXPECT_NEAR(t.Elapsed(), 305.0, 0.05);
  EXPECT_THAT(f.TakeOutput(), testing::HasSubstr("Keyboard timeout!"));
}

// On a UTF-8 terminal an "é" is one key the door cannot take, ignored like any byte above
// 127, and the echo reaches the caller as UTF-8.
TEST(ReadReply, OverAUtf8Line) {
  DoorFixture f;
  f.Remote(true);
  WrapLine(f, TelnetMode::kOff, true);
  f.line.Type(
      "n\xc3\xa9"
      "e\xe2\x82\xac\r");
  EXPECT_EQ(ReadReply(*f.door, "Name\xC4? "), "ne");
  EXPECT_EQ(f.TakeOutput(),
            kGreen + "Name─? " + kMagenta + "n" + kMagenta + "e" + kMagenta + "\r\r\n\r");
  EXPECT_EQ(f.screen.RowText(1, 1, 9), "Name\xC4? ne");
}

TEST(ReadReply, LocalEchoDependsOnDisplayOnAlone) {
  struct Case {
    const char* name;
    bool local;
    bool displayOn;
    const char* prompt;
    std::string row1;  // the local screen's first row, its first columns
    int cursorRow, cursorCol;
    const char* caller;  // what the caller's line got; nullptr: the line was never used
  } cases[] = {
      // The prompt shows, typed keys do not, erases do.
      {"local, display off", true, false, "Name? ", "Name?   ", 1, 6, nullptr},
      // Everything shows.
      {"local, display on", true, true, "Name? ", "Name? a ", 2, 1, nullptr},
      // The caller's bytes as ever, nothing locally.
      {"remote, display off", false, false, "? ", std::string(80, ' '), 1, 1, "? ab\b \b\r\r\n\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorFixture f;
    if (c.local) {
      f.Local(c.displayOn);
      f.keyboard.PressText("ab\b\r");
    } else {
      f.Remote(false, c.displayOn);
      f.line.Type("ab\b\r");
    }
    EXPECT_EQ(ReadReply(*f.door, c.prompt), "a");
    EXPECT_EQ(f.screen.RowText(1, 1, static_cast<int>(c.row1.size())), c.row1);
    EXPECT_EQ(f.screen.CursorRow(), c.cursorRow);
    EXPECT_EQ(f.screen.CursorCol(), c.cursorCol);
    if (c.caller) {
      EXPECT_EQ(f.TakeOutput(), c.caller);
    } else {
      EXPECT_EQ(f.line.touches, 0);
    }
  }
}

TEST(ReadReply, KeysFromTheLineAndTheLocalKeyboardTogether) {
  DoorFixture f;
  f.Remote(true);
  Timeline t(f);
  t.OnKey(1, "s").OnKey(1, "y").OnLine(2, "s").OnKey(3, ExtendedKey(72)).OnLine(4, "op\r");
  EXPECT_EQ(ReadReply(*f.door), "sysop");
  EXPECT_EQ(f.screen.RowText(1, 1, 6), "sysop ");
}

TEST(ReadReply, TrappedKeysServicedOnEveryPassAndF10EnabledRemotely) {
  DoorFixture f;
  f.Remote(true);
  size_t replyWhenServiced = 99;
  f.door->traps.Bind(TrapKey::kF1, [&] { replyWhenServiced = f.door->console.Reply.size(); });
  // The SysOp presses F1 in the middle of a burst of bytes: a byte waits on every pass, and
  // the key is serviced all the same.
  f.keyboard.onIdle = [&] {
    if (f.door->console.Reply.size() == 2) {
      f.keyboard.Press(ExtendedKey(kScanF1));
      f.keyboard.onIdle = nullptr;
    }
  };
  f.line.Type("abcd\r");
  EXPECT_FALSE(f.door->traps.Enabled(TrapKey::kF10));
  EXPECT_EQ(ReadReply(*f.door), "abcd");
  EXPECT_EQ(replyWhenServiced, 2u);
  EXPECT_TRUE(f.door->traps.Enabled(TrapKey::kF10));

  DoorFixture local;
  local.Local();
  local.keyboard.PressText("x\r");
  EXPECT_EQ(ReadReply(*local.door), "x");
  EXPECT_FALSE(local.door->traps.Enabled(TrapKey::kF10));
}

TEST(ReadReply, CarrierLostWhileWaitingEndsTheVisit) {
  DoorFixture f;
  f.Remote(true);
  ScriptedCaller caller(f.line);
  caller.Type("? ", "ab").HangUp(kMagenta + "b");
  EXPECT_TRUE(f.RunUntilEnd([&] { ReadReply(*f.door, "? "); }));
  EXPECT_EQ(f.endedBy, EndReason::kCallerGone);
  EXPECT_EQ(caller.Pending(), 0u);
}

TEST(ReadReply, LongReplyWrapsAndErasesBackAcrossTheRow) {
  DoorFixture f;
  f.Local(true);
  f.keyboard.PressText(std::string(79, 'w') + "\b\b\r");
  EXPECT_EQ(ReadReply(*f.door, "> "), std::string(77, 'w'));
  EXPECT_EQ(f.screen.RowText(1), "> " + std::string(77, 'w') + " ");
  EXPECT_EQ(f.screen.RowText(2, 1, 2), "  ");
  EXPECT_EQ(f.screen.CursorRow(), 2);
}

// An idle wait blocks between passes instead of spinning, on the line and locally.
TEST(Waiting, AnIdleWaitBlocksBetweenPasses) {
  for (bool local : {false, true}) {
    SCOPED_TRACE(local ? "local" : "remote");
    DoorFixture f;
    f.LocalOrRemote(local);
    CountingConsole console;
    f.door->platform.console = &console;
    WatchingWaiter waiter(f);
    Timeline t(f);
    EXPECT_TRUE(f.RunUntilEnd([&] { ReadReply(*f.door, "? "); }));  // the keyboard time-out
    double seconds = t.Elapsed();
    EXPECT_GT(seconds, 300.0);
    EXPECT_LT(seconds, 300.1);
    // Nothing the caller or the SysOp sees changes between the clock's minutes: one block
    // for each of them (the fifth one the time-out's too), never one a second.
    EXPECT_GE(waiter.blocks, 5);
    EXPECT_LE(waiter.blocks, 6);
    EXPECT_EQ(waiter.standstills, 0);
    EXPECT_GE(waiter.shortest, 0.001);
    EXPECT_EQ(console.presents, waiter.blocks);
  }
}

TEST(Waiting, NextWaitAimsAtTheEarliestDeadline) {
  DoorFixture f;
  f.Remote(true);
  Door& d = *f.door;
  struct Case {
    int second, ms;
    double lastKeyAgo, secondsLeft;
    int level;
    double expected;
  } cases[] = {
      {10, 0, 0, 1800, 0, 50.001},     // nothing near: the status clock's next minute
      {59, 700, 0, 1800, 0, 0.301},    // the minute about to change
      {10, 0, 299.6, 1800, 0, 0.401},  // just past the keyboard time-out
      {10, 0, 100, 1800, 0, 50.001},   // the time-out further off than the minute
      {10, 0, 0, 301.25, 0, 0.251},    // "(5)" falls due
      {10, 0, 0, 301.25, 1, 50.001},   // "(5)" already given, "(4)" a minute away
      {10, 0, 0, 281.25, 1, 40.251},   // "(4)" before the minute
      {10, 0, 0, 241.5, 1, 0.501},     // "(4)"
      {10, 0, 0, 30.5, 5, 29.501},     // the time used up
      {10, 0, 0, 200, 1, 0.01},        // a row passed since the last check: due at once
      {10, 0, 300, 1800, 0, 0.01},     // the time-out due now: a short block, never none
  };
  for (const Case& c : cases) {
    f.clock.Set(14, 30, c.second, c.ms);
    d.console.LastKeyTime = d.Now() - c.lastKeyAgo;
    d.session.LastTick = d.Now();
    d.session.SecondsLeft = static_cast<float>(c.secondsLeft);
    d.console.WarningLevel = c.level;
    EXPECT_NEAR(NextWaitSeconds(d), c.expected, 1e-4) << c.second << " " << c.secondsLeft;
  }
  // Time spent since the last charge counts: "(5)" is 10 seconds nearer.
  f.clock.Set(14, 30, 10);
  d.session.LastTick = d.Now() - 10;
  d.session.SecondsLeft = 331;
  d.console.WarningLevel = 0;
  d.console.LastKeyTime = d.Now();
  EXPECT_NEAR(NextWaitSeconds(d), 20.001, 1e-4);
  // A chat times nothing out and warns of nothing: only the minute.
  d.console.ChatActive = true;
  EXPECT_NEAR(NextWaitSeconds(d), 50.001, 1e-4);
  d.console.ChatActive = false;
  // A modem's carrier wakes no poll when it drops: it is looked at each second.
  struct ModemLine : LineWrapper {
    using LineWrapper::LineWrapper;
    bool CarrierLossWakesPoll() const override { return false; }
  };
  d.line = std::make_unique<ModemLine>(f.line);
  EXPECT_NEAR(NextWaitSeconds(d), 1.0, 1e-4);
  d.session.LocalMode = true;  // no line to look at
  EXPECT_NEAR(NextWaitSeconds(d), 20.001, 1e-4);
}

TEST(ReadReply, AFailingLineIsReportedAtTheStepThatWrote) {
  struct Case {
    const char* typed;
    int64_t failAfter;  // bytes that still go through
    int location;
  } cases[] = {
      {"a", 7, 10270},     // the echo of a key
      {"a\b", 15, 10350},  // the erase
      {"a\r", 23, 10230},  // the line end after the reply
  };
  for (const Case& c : cases) {
    DoorFixture f;
    f.Remote(true);
    auto faulty = std::make_unique<FaultyLine>(f.line);
    faulty->failAfterBytes = c.failAfter;
    faulty->failCount = -1;
    f.door->line = std::move(faulty);
    f.door->failure.ioRetryCount = 9;  // the tenth failure of the visit is not retried
    f.line.Type(c.typed);
    try {
      ReadReply(*f.door);
      FlushOutput(*f.door);  // the line end after the reply goes with the next wait
      ADD_FAILURE() << c.typed;
    } catch (const DoorFailure& failure) {
      EXPECT_EQ(failure.code, kDeviceIoError);
      EXPECT_EQ(f.door->failure.failLocation, c.location) << c.typed;
    }
  }
}

}  // namespace
}  // namespace zendaro::test
