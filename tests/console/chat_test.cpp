#include "console/chat.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "console/input.h"
#include "console/output.h"
#include "support/console_test_helpers.h"

namespace zendaro::test {
namespace {

const std::string kEsc = "\x1b";

struct ChatFixture : DoorFixture {
  ChatFixture() {
    Remote(true);
    clock.Set(14, 5, 0);
    door->session.LastTick = door->Now();
  }
};

TEST(Chat, GreetingAndFarewellBytes) {
  ChatFixture f;
  Timeline t(f);
  t.OnKey(30, kEsc);
  StartChat(*f.door);
  EXPECT_EQ(f.TakeOutput(), "\x1b[1;37m\a\r\nSysOp chat active at 14:05.\r\n\r" + kGreen +
                                "\r\n\r" + "\x1b[1;31mHello, JOHN. " +
                                "\x1b[1;37m\r\nSysOp chat ended at 14:05.\r\n\r" + kGreen +
                                "\r\n\r" + kGreen + "\r\n\r");
  // Locally the CR and the LF each start a line: the banner follows two line ends.
  EXPECT_EQ(f.screen.RowText(3, 1, 27), "SysOp chat active at 14:05.");
  EXPECT_EQ(f.screen.At(3, 1).attr, 15);
  EXPECT_EQ(f.screen.RowText(5, 1, 13), "Hello, JOHN. ");
  EXPECT_EQ(f.screen.At(5, 1).attr, 12);
  EXPECT_EQ(f.screen.RowText(7, 1, 26), "SysOp chat ended at 14:05.");
  EXPECT_FALSE(f.door->console.ChatActive);
  EXPECT_FALSE(f.door->traps.Enabled(TrapKey::kF10));
}

TEST(Chat, BothSidesTypeOnBothScreens) {
  ChatFixture f;
  Timeline t(f);
  t.OnKey(1, "H").OnLine(2, "i").OnKey(3, "!").OnLine(4, "\r").OnKey(5, "o").OnKey(6, "\r");
  t.OnLine(7, "k").OnKey(8, kEsc);
  StartChat(*f.door);
  std::string out = f.TakeOutput();
  std::string typed = kMagenta + "H" + kMagenta + "i" + kMagenta + "!" + kMagenta + "\r\n\r" +
                      kMagenta + "o" + kMagenta + "\r\n\r" + kMagenta + "k";
  EXPECT_THAT(out, testing::HasSubstr("Hello, JOHN. " + typed + "\x1b[1;37m\r\nSysOp chat ended"));
  EXPECT_EQ(f.screen.RowText(5, 1, 16), "Hello, JOHN. Hi!");
  EXPECT_EQ(f.screen.At(5, 14).attr, 7);  // the chat's Normal colour
  EXPECT_EQ(f.screen.RowText(6, 1, 2), "o ");
  EXPECT_EQ(f.screen.RowText(7, 1, 2), "k ");
  EXPECT_EQ(f.door->console.Reply, "");  // echoed, never collected
}

TEST(Chat, EraseWithNothingTypedAndTheCallersEscIgnored) {
  ChatFixture f;
  Timeline t(f);
  t.OnLine(1, "\b").OnLine(2, kEsc).OnLine(3, "a\x7f").OnKey(4, "z").OnKey(5, kEsc);
  StartChat(*f.door);
  std::string out = f.TakeOutput();
  EXPECT_THAT(out, testing::HasSubstr("Hello, JOHN. \b \b" + kMagenta + "a\b \b" + kMagenta +
                                      "z\x1b[1;37m"));
  // The BS erased the space after the greeting, "a" came and went, "z" took its place.
  EXPECT_EQ(f.screen.RowText(5, 1, 14), "Hello, JOHN.z ");
}

TEST(Chat, TheTimeIsGivenBack) {
  struct Case {
    int hour, minute, second, ms;
    double length;
    float seconds, credit;
  } cases[] = {
      {14, 5, 0, 0, 90, 90, 1.5f},
      {23, 59, 30, 0, 75, 75, 1.25f},    // across midnight: its real length
      {10, 0, 59, 500, 30.5, 30, 0.5f},  // whole seconds, halves to even
  };
  for (const Case& c : cases) {
    ChatFixture f;
    f.clock.Set(c.hour, c.minute, c.second, c.ms);
    f.door->session.CreditMinutes = 2;
    Timeline t(f);
    t.OnKey(c.length, kEsc);
    StartChat(*f.door);
    EXPECT_NEAR(t.Elapsed(), c.length, 1e-6);
    EXPECT_FLOAT_EQ(f.door->session.SecondsLeft, 1800 + c.seconds) << c.length;
    EXPECT_FLOAT_EQ(f.door->session.CreditMinutes, 2 + c.credit) << c.length;
  }
}

TEST(Chat, F10DuringAWaitCostsTheCallerNothing) {
  ChatFixture f;
  Door& d = *f.door;
  d.traps.Bind(TrapKey::kF10, [&] { StartChat(d); });
  Timeline t(f);
  // Half an answer, then a chat of 400 seconds with the last key long before ESC; the caller
  // answers afresh after it.
  t.OnLine(2, "ab").OnKey(10, ExtendedKey(kScanF10)).OnLine(20, "x").OnKey(410, kEsc);
  t.OnLine(420, "c\r");
  EXPECT_FALSE(f.RunUntilEnd([&] { ReadReply(d, "? "); }));
  EXPECT_EQ(d.console.Reply, "c");
  EXPECT_FALSE(d.traps.Enabled(TrapKey::kF10));  // until the next wait
  // Charged: 420 seconds on the clock, up to the answer's first byte; 400 given back.
  EXPECT_NEAR(d.session.SecondsLeft, 1800 - 420 + 400, 0.01);
  EXPECT_FLOAT_EQ(d.session.CreditMinutes, 400 / 60.0f);
  EXPECT_TRUE(t.Done());

  f.line.Type("y\r");
  ReadReply(d);
  EXPECT_TRUE(d.traps.Enabled(TrapKey::kF10));
}

// The reply fills up, and the SysOp opens a chat under the line end that closes it: the chat
// throws the reply away like any half-typed one, and the wait goes on for the answer.
TEST(Chat, AChatUnderTheLineEndOfAFullReplyThrowsItAway) {
  ChatFixture f;
  Door& d = *f.door;
  d.traps.Bind(TrapKey::kF10, [&] { StartChat(d); });
  f.line.Type(std::string(255, 'a'));
  int step = 0;
  f.keyboard.onIdle = [&] {
    // Only once the last byte was read is the full reply's line end under way.
    if (step == 0 && d.console.Reply.size() == 254 && f.line.input.empty()) {
      step = 1;
      f.keyboard.Press(ExtendedKey(kScanF10));
      f.keyboard.Press(kEsc);
    } else if (step == 1 && f.line.output.find("SysOp chat ended") != std::string::npos) {
      step = 2;
      f.line.Type("ok\r");
    }
  };
  std::string reply;
  EXPECT_FALSE(f.RunUntilEnd([&] { reply = ReadReply(d, "? "); }));
  EXPECT_EQ(reply, "ok");
  EXPECT_EQ(step, 2);
  EXPECT_EQ(d.console.ChatsHeld, 1);
}

TEST(Chat, TheLoopBlocksAndWatchesTheCarrier) {
  ChatFixture f;
  CountingConsole console;
  f.door->platform.console = &console;
  WatchingWaiter waiter(f);
  Timeline t(f);
  t.OnKey(600, kEsc);
  StartChat(*f.door);
  EXPECT_LE(waiter.blocks, 660);
  EXPECT_EQ(waiter.standstills, 0);
  EXPECT_EQ(console.presents, waiter.blocks);

  ChatFixture g;
  const double start = g.door->Now();
  g.line.onIdle = [&] {
    if (g.door->Now() - start >= 20) g.line.carrier = false;
  };
  EXPECT_TRUE(g.RunUntilEnd([&] { StartChat(*g.door); }));
  EXPECT_EQ(g.endedBy, EndReason::kCallerGone);
}

}  // namespace
}  // namespace zendaro::test
