#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "console/input.h"
#include "console/output.h"
#include "console/status_line.h"
#include "console/time_limit.h"
#include "support/console_test_helpers.h"

namespace zendaro::test {
namespace {

std::string WarningText(int minutes) {
  return "CAUTION: Auto return to BBS in (" + std::to_string(minutes) + ") min.!";
}

TEST(TimeCheck, KeyboardTimeOutAfterMoreThan300Seconds) {
  DoorFixture f;
  f.Remote(true);
  Door& d = *f.door;
  d.console.LastKeyTime = d.Now() - 300.0;
  TimeCheck(d);  // exactly 300 idle seconds: still here
  EXPECT_EQ(f.TakeOutput(), "");

  d.console.LastKeyTime = d.Now() - 300.01;
  EXPECT_TRUE(f.RunUntilEnd([&] { TimeCheck(d); }));
  // The way out follows with its farewell.
  const std::string shown =
      kGreen + "\r\n\r" + kGreen + "\r\n\r" + kRed + "\a" + "Keyboard timeout!\r\n\r";
  const std::string out = f.TakeOutput();
  EXPECT_EQ(out.substr(0, shown.size()), shown);
  EXPECT_NE(out.find("Have a good", shown.size()), std::string::npos);
}

TEST(TimeCheck, TimeOutThroughAWait) {
  {  // A key at exactly 300 idle seconds is in time.
    DoorFixture f;
    f.Remote(true);
    Timeline t(f);
    t.OnLine(300, "\r");
    EXPECT_FALSE(f.RunUntilEnd([&] { ReadReply(*f.door); }));
    EXPECT_NEAR(t.Elapsed(), 300.0, 1e-6);
  }
  {  // One a moment later is not.
    DoorFixture f;
    f.Remote(true);
    Timeline t(f);
    t.OnLine(300.02, "\r");
    EXPECT_TRUE(f.RunUntilEnd([&] { ReadReply(*f.door); }));
    EXPECT_GT(t.Elapsed(), 300.0);
    EXPECT_LT(t.Elapsed(), 300.02);
    EXPECT_THAT(f.TakeOutput(), testing::HasSubstr("Keyboard timeout!"));
  }
}

TEST(TimeCheck, AWaitSpanningMidnight) {
  {  // Charged with the real 120 seconds, no time-out.
    DoorFixture f;
    f.Remote(true);
    f.clock.Set(23, 59, 0);
    f.door->session.LastTick = f.door->Now();
    f.door->session.SecondsLeft = 1800;
    Timeline t(f);
    t.OnLine(120, "ok\r");
    EXPECT_EQ(ReadReply(*f.door), "ok");
    EXPECT_EQ(f.clock.Now().hour, 0);
    TimeCheck(*f.door);  // the pass that read the Enter key charged nothing
    EXPECT_NEAR(f.door->session.SecondsLeft, 1680.0, 0.01);
  }
  {  // The idle time counts on across midnight: the time-out falls 300 seconds on.
    DoorFixture f;
    f.Remote(true);
    f.clock.Set(23, 58, 0);
    f.door->session.LastTick = f.door->Now();
    Timeline t(f);
    EXPECT_TRUE(f.RunUntilEnd([&] { ReadReply(*f.door); }));
    EXPECT_NEAR(t.Elapsed(), 300.0, 0.05);
    EXPECT_EQ(f.clock.Now().minute, 3);
    EXPECT_NEAR(f.door->session.SecondsLeft, 1500.0, 0.05);
  }
}

TEST(TimeCheck, TimeSpentElsewhereIsChargedAtTheNextWait) {
  DoorFixture f;
  f.Remote(true);
  f.clock.Advance(95.5);  // shuffling, a shell, a long display
  Timeline t(f);
  t.OnLine(1, "\r");
  ReadReply(*f.door);
  // And the second the wait took, up to the key.
  EXPECT_NEAR(f.door->session.SecondsLeft, 1800 - 95.5 - 1, 0.01);
}

TEST(TimeWarnings, ChoosingByTheTable) {
  struct Case {
    float secondsLeft;
    int levelBefore;
    int levelAfter;
    const char* text;  // "" when nothing new is chosen
  } cases[] = {
      {301, 0, 0, ""},       {300.9f, 0, 1, "(5)"}, {200, 0, 2, "(4)"},  // not "(5)"
      {200, 2, 2, ""},                                                   // each warning once
      {180.5f, 2, 3, "(3)"}, {120, 0, 4, "(2)"},    {60.5f, 3, 5, "(1)"},
      {0.5f, 0, 6, "(0)"},   {-10, 5, 6, "(0)"},
  };
  for (const Case& c : cases) {
    DoorFixture f;
    Door& d = *f.door;
    d.session.SecondsLeft = c.secondsLeft;
    d.console.WarningLevel = c.levelBefore;
    UpdateTimeWarning(d);
    EXPECT_EQ(d.console.WarningLevel, c.levelAfter) << c.secondsLeft;
    EXPECT_EQ(d.console.WarningPending, *c.text != 0) << c.secondsLeft;
    if (*c.text) {
      EXPECT_THAT(d.console.WarningText, testing::HasSubstr(c.text));
    }
  }
}

TEST(TimeWarnings, TwoHundredSecondsLeftChoosesFourAndShowsItWithTheNextKey) {
  DoorFixture f;
  f.Remote(true);
  Door& d = *f.door;
  d.session.SecondsLeft = 200.5f;
  d.console.LastKeyTime = d.Now();
  TimeCheck(d);
  EXPECT_EQ(d.console.WarningLevel, 2);
  EXPECT_EQ(d.console.WarningText, WarningText(4));
  EXPECT_EQ(f.TakeOutput(), "");  // pending, not shown yet

  Timeline t(f);
  t.OnLine(5, "x\r");
  EXPECT_EQ(ReadReply(d, "? "), "x");
  EXPECT_EQ(f.TakeOutput(), kGreen + "? " + kMagenta + "\r\n\r" + kRed + "\a" + WarningText(4) +
                                "\r\n\r" + kMagenta + "x" + kMagenta + "\r" + "\r\n\r");
  EXPECT_FALSE(d.console.WarningPending);
}

TEST(TimeWarnings, AnIdleRemoteCallerSeesOnlyTheOneMinuteWarningAtOnce) {
  DoorFixture f;
  f.Remote(true);
  Door& d = *f.door;
  d.session.SecondsLeft = 360;
  WatchingWaiter waiter(f);
  float leftWhenShown = 0;
  waiter.before = [&] {
    if (leftWhenShown == 0 && f.line.output.find("(1)") != std::string::npos) {
      leftWhenShown = d.session.SecondsLeft;
      f.line.Type("\r");
    }
  };
  ReadReply(d, "? ");
  EXPECT_LT(leftWhenShown, 61.0f);
  EXPECT_GT(leftWhenShown, 60.98f);
  std::string out = f.TakeOutput();
  EXPECT_EQ(Count(out, "CAUTION"), 1u);
  EXPECT_EQ(out, kGreen + "? " + kMagenta + "\r\n\r" + kRed + "\a" + WarningText(1) + "\r\n\r" +
                     kMagenta + "\r" + "\r\n\r");
}

TEST(TimeWarnings, LocallyEachWarningIsShownAsItFallsDue) {
  DoorFixture f;
  f.Local();
  Door& d = *f.door;
  d.session.SecondsLeft = 310;
  WatchingWaiter waiter(f);
  std::map<int, float> shownAt;  // minutes -> seconds left when it appeared
  waiter.before = [&] {
    for (int m = 0; m <= 5; ++m)
      if (!shownAt.count(m) && RowWith(f.screen, WarningText(m)))
        shownAt[m] = d.session.SecondsLeft;
  };
  // Activity now and then keeps the keyboard time-out away.
  Timeline t(f);
  t.OnKey(150, "a").OnKey(150, "\b").OnKey(290, "a").OnKey(290, "\b");
  EXPECT_TRUE(f.RunUntilEnd([&] { ReadReply(d, "? "); }));
  const float due[] = {1, 61, 121, 181, 241, 301};
  for (int m = 1; m <= 5; ++m) {
    ASSERT_TRUE(shownAt.count(m)) << m;
    EXPECT_LT(shownAt[m], due[m]) << m;
    EXPECT_GT(shownAt[m], due[m] - 0.02f) << m;
  }
  // "(0)" ends the visit in the same step.
  EXPECT_NE(RowWith(f.screen, WarningText(0)), 0);
  EXPECT_LT(d.session.SecondsLeft, 1.0f);
  EXPECT_GT(d.session.SecondsLeft, 0.98f);
  EXPECT_EQ(f.line.touches, 0);
}

TEST(TimeWarnings, APendingWarningWaitsForTheFinishedReply) {
  DoorFixture f;
  f.Remote(true);
  Door& d = *f.door;
  d.session.SecondsLeft = 305;
  Timeline t(f);
  // "(5)" falls due after "a" was typed, "(4)" replaces it before Enter.
  t.OnLine(0, "a").OnLine(30, "b").OnLine(70, "\r");
  EXPECT_EQ(ReadReply(d, "? "), "ab");
  EXPECT_EQ(f.TakeOutput(), kGreen + "? " + kMagenta + "a" + kMagenta + "b" + kMagenta + "\r" +
                                "\r\n\r" + "\r\n\r" + kRed + "\a" + WarningText(4) + "\r\n\r");
  EXPECT_EQ(d.console.WarningLevel, 2);
}

TEST(TimeWarnings, ZeroMinutesEndsTheVisit) {
  DoorFixture f;
  f.Remote(true);
  f.door->session.SecondsLeft = 0.5f;
  EXPECT_TRUE(f.RunUntilEnd([&] { ReadReply(*f.door, "? "); }));
  // The way out follows with its farewell.
  const std::string shown =
      kGreen + "? " + kMagenta + "\r\n\r" + kRed + "\a" + WarningText(0) + "\r\n\r";
  const std::string out = f.TakeOutput();
  EXPECT_EQ(out.substr(0, shown.size()), shown);
  EXPECT_NE(out.find("Have a good", shown.size()), std::string::npos);
}

// The warning ends, as every output does, in green: what is typed after it is shown green.
TEST(TimeWarnings, KeysTypedAfterAWarningAreShownInGreen) {
  for (bool local : {true, false}) {
    SCOPED_TRACE(local ? "local, (5) shown with the next pass" : "remote, (1) shown at once");
    DoorFixture f;
    f.LocalOrRemote(local);
    Door& d = *f.door;
    d.session.SecondsLeft = local ? 302 : 62;
    Timeline t(f);
    t.OnKey(5, "k").OnKey(5, "\r");
    EXPECT_EQ(ReadReply(d, "? "), "k");
    int row = RowWith(f.screen, WarningText(local ? 5 : 1));
    ASSERT_NE(row, 0);
    EXPECT_EQ(f.screen.At(row, 1).attr, 12);
    EXPECT_EQ(f.screen.At(row + 1, 1).ch, 'k');
    EXPECT_EQ(f.screen.At(row + 1, 1).attr, 10);
  }
}

TEST(Waiting, TheStatusClockStaysOnTime) {
  DoorFixture f;
  f.Remote(true);
  f.clock.Set(14, 30, 20);
  f.door->session.LastTick = f.door->Now();
  ClearScreen(*f.door);
  WatchingWaiter waiter(f);
  int late = 0;
  waiter.before = [&] {
    int col = f.door->console.StatusCol + 7;
    if (f.screen.RowText(25, col, col + 4) != HourMinuteText(f.clock.Now())) ++late;
  };
  EXPECT_TRUE(f.RunUntilEnd([&] { ReadReply(*f.door); }));
  EXPECT_EQ(late, 0);
  EXPECT_EQ(f.clock.Now().minute, 35);
}

// An idle prompt sleeps from one due moment to the next: each warning is chosen (and, in a
// local visit, shown), the keyboard time-out taken and the status clock moved on in the pass
// that wakes just past its moment, as a wait that ticked every second did, with no wake-up
// between them.
TEST(Waiting, SixMinutesLeftAndNobodyTyping) {
  for (bool local : {false, true}) {
    SCOPED_TRACE(local ? "local" : "remote");
    DoorFixture f;
    f.LocalOrRemote(local);
    Door& d = *f.door;
    f.clock.Set(14, 30, 20);
    d.session.LastTick = d.Now();
    d.session.SecondsLeft = 360;
    ClearScreen(d);
    const double start = d.Now();
    WatchingWaiter waiter(f);
    std::vector<double> blocksAt;
    std::map<int, double> chosenAt;  // level -> seconds from the start
    std::map<int, double> shownAt;   // minutes of the warning -> seconds from the start
    std::string clockShown;
    std::vector<double> clockChangedAt;
    waiter.before = [&] {
      const double t = ElapsedSeconds(start, d.Now());
      blocksAt.push_back(t);
      if (!chosenAt.count(d.console.WarningLevel)) chosenAt[d.console.WarningLevel] = t;
      for (int m = 0; m <= 5; ++m)
        if (!shownAt.count(m) && RowWith(f.screen, WarningText(m))) shownAt[m] = t;
      const int col = d.console.StatusCol + 7;
      const std::string now = f.screen.RowText(25, col, col + 4);
      if (now != clockShown) {
        if (!clockShown.empty()) clockChangedAt.push_back(t);
        clockShown = now;
      }
    };
    EXPECT_TRUE(f.RunUntilEnd([&] { ReadReply(d, "? "); }));
    const double ended = ElapsedSeconds(start, d.Now());
    if (local) {
      EXPECT_NE(RowWith(f.screen, "Keyboard timeout!"), 0);
    } else {
      EXPECT_THAT(f.TakeOutput(), testing::HasSubstr("Keyboard timeout!"));
    }
    // The first TimeCheck past 300 idle seconds.
    EXPECT_GT(ended, 300.0);
    EXPECT_LT(ended, 300.01);
    // SecondsLeft crosses 301, 241, 181, 121 and 61 at 59, 119, 179, 239 and 299 seconds.
    for (int level = 1; level <= 5; ++level) {
      const double due = 59.0 + 60.0 * (level - 1);
      ASSERT_TRUE(chosenAt.count(level)) << level;
      EXPECT_GT(chosenAt[level], due) << level;
      EXPECT_LT(chosenAt[level], due + 0.01) << level;
      const int minutes = 6 - level;
      if (local || minutes == 1) {
        ASSERT_TRUE(shownAt.count(minutes)) << minutes;
        EXPECT_EQ(shownAt[minutes], chosenAt[level]) << minutes;
      } else {
        EXPECT_FALSE(shownAt.count(minutes)) << minutes;  // replaced before any key came
      }
    }
    // The clock moves on at 14:31, 14:32, ... 14:34 (40, 100, ... 220 and 280 seconds in).
    ASSERT_EQ(clockChangedAt.size(), 5u);
    for (size_t i = 0; i < clockChangedAt.size(); ++i) {
      EXPECT_GT(clockChangedAt[i], 40.0 + 60.0 * i) << i;
      EXPECT_LT(clockChangedAt[i], 40.0 + 60.0 * i + 1.0) << i;
    }
    // One wake-up for each of those ten moments and the time-out: none besides.
    EXPECT_EQ(blocksAt.size(), 11u);
    EXPECT_EQ(waiter.standstills, 0);
  }
}

// With an hour left, three minutes at a prompt wake the wait at the clock's three minutes.
TEST(Waiting, AnHourLeftWakesOnlyForTheClock) {
  for (bool local : {false, true}) {
    SCOPED_TRACE(local ? "local" : "remote");
    DoorFixture f;
    f.LocalOrRemote(local);
    f.clock.Set(14, 30, 20, 500);
    f.door->session.LastTick = f.door->Now();
    f.door->session.SecondsLeft = 3600;
    WatchingWaiter waiter(f);
    Timeline t(f);
    if (local) {
      t.OnKey(180, "\r");
    } else {
      t.OnLine(180, "\r");
    }
    EXPECT_EQ(ReadReply(*f.door, "? "), "");
    EXPECT_NEAR(t.Elapsed(), 180.0, 1e-6);
    EXPECT_LE(waiter.blocks, 4);
    EXPECT_NEAR(f.door->session.SecondsLeft, 3600 - 180, 0.01);
  }
}

}  // namespace
}  // namespace zendaro::test
