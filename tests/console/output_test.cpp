#include "console/output.h"

#include <gtest/gtest.h>

#include "console/status_line.h"
#include "support/console_test_helpers.h"
#include "support/line_fakes.h"

namespace zendaro::test {
namespace {

TEST(Output, WithoutGraphicsNoEscapeSequencesButTheBell) {
  DoorFixture f;
  f.Remote(false);
  Door& d = *f.door;
  for (Colour c : {Colour::Blue, Colour::Red, Colour::White, Colour::DarkBlue, Colour::Normal}) {
    SelectColour(d, c);
    PutText(d, "a");
    EXPECT_EQ(f.screen.At(1, f.screen.CursorCol() - 1).attr, 7);
  }
  SelectColour(d, Colour::Red);
  QueueBell(d);
  PutText(d, "Hi");
  PutNewLine(d, "there");
  PutCentredLine(d, "x");
  EXPECT_EQ(f.TakeOutput(), "aaaaa\aHithere\r\n\r" + std::string(39, ' ') + "x\r\n\r");
}

TEST(Output, ColoursOnAGraphicsLine) {
  DoorFixture f;
  f.Remote(true);
  Door& d = *f.door;
  SelectColour(d, Colour::Yellow);
  PutText(d, "");   // the colour alone
  PutText(d, "t");  // no colour chosen: green
  SelectColour(d, Colour::Red);
  QueueBell(d);
  PutText(d, "r");
  SelectColour(d, Colour::White);
  QueueBell(d);
  SelectColour(d, Colour::Blue);  // replaces the queued bell as well
  PutText(d, "b");
  PutNewLine(d);
  EXPECT_EQ(f.TakeOutput(),
            kYellow + kGreen + "t" + kRed + "\ar" + "\x1b[1;34mb" + kGreen + "\r\n\r");
  EXPECT_EQ(f.screen.At(1, 1).attr, 10);
  EXPECT_EQ(f.screen.At(1, 2).attr, 12);
  EXPECT_EQ(f.screen.At(1, 3).attr, 9);
  EXPECT_EQ(f.screen.CursorRow(), 2);
  EXPECT_EQ(d.console.PendingColour, kGreen);

  struct Case {
    Colour colour;
    const char* sequence;
    unsigned char attribute;
  } table[] = {
      {Colour::Blue, "[1;34m", 9},      {Colour::Green, "[1;32m", 10},
      {Colour::Cyan, "[1;36m", 11},     {Colour::Red, "[1;31m", 12},
      {Colour::Magenta, "[1;35m", 13},  {Colour::Yellow, "[1;33m", 14},
      {Colour::White, "[1;37m", 15},    {Colour::Brown, "[0;33m", 6},
      {Colour::DarkGreen, "[0;32m", 2}, {Colour::DarkCyan, "[0;36m", 3},
      {Colour::DarkBlue, "[0;34m", 1},  {Colour::Normal, "[0m", 7},
  };
  for (const Case& c : table) {
    SelectColour(d, c.colour);
    EXPECT_EQ(d.console.PendingColour, "\x1b" + std::string(c.sequence));
    EXPECT_EQ(d.console.LocalColour, c.attribute);
  }
}

TEST(Output, Centring) {
  struct Case {
    size_t length;
    size_t indent;
  } cases[] = {{11, 34}, {0, 40}, {78, 1}, {79, 0}, {80, 0}, {81, 0}, {200, 0}};
  for (const Case& c : cases) {
    DoorFixture f;
    f.Remote(true);
    std::string text(c.length, 'c');
    EXPECT_EQ(CentreNext(*f.door, text), std::string(c.indent, ' ')) << c.length;
    SelectColour(*f.door, Colour::Red);
    PutCentredLine(*f.door, text);
    // The colour goes in front of the indent; the line is sent whole, however long.
    EXPECT_EQ(f.TakeOutput(), kRed + std::string(c.indent, ' ') + text + "\r\n\r") << c.length;
  }
  // Locally a line longer than the screen wraps onto the next row.
  DoorFixture f;
  f.Remote(true);
  PutCentredLine(*f.door, std::string(90, 'w'));
  EXPECT_EQ(f.screen.RowText(1), std::string(80, 'w'));
  EXPECT_EQ(f.screen.RowText(2, 1, 11), std::string(10, 'w') + " ");
  EXPECT_EQ(f.screen.CursorRow(), 3);
}

TEST(Output, LocalModeNeverTouchesTheLine) {
  DoorFixture f;
  f.Local(false);
  f.door->line = f.opener.Open(LineSettings{});  // even an open line is left alone
  Door& d = *f.door;
  SelectColour(d, Colour::Cyan);
  PutText(d, "Local");
  PutNewLine(d, " visit");
  PutCentredLine(d, "mid");
  ClearScreen(d);
  PutText(d, "after");
  EXPECT_EQ(f.line.touches, 0);
  EXPECT_EQ(f.line.output, "");
  EXPECT_EQ(f.screen.RowText(1, 1, 6), "after ");
  EXPECT_EQ(f.screen.RowText(24, 3, 12), "(F3)=Help?");
}

TEST(Output, RemoteWithTheDisplayOffWritesNothingLocally) {
  DoorFixture f;
  f.Remote(true, false);
  Door& d = *f.door;
  SelectColour(d, Colour::Yellow);
  PutText(d, "one");
  PutNewLine(d, "two");
  PutCentredLine(d, "three");
  ClearScreen(d);
  EXPECT_EQ(f.TakeOutput(), kYellow + "one" + kGreen + "two\r\n\r" + kGreen + std::string(37, ' ') +
                                "three\r\n\r" + kGreen + "\f\r\n\r");
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(f.screen.RowText(r), std::string(80, ' ')) << r;
}

// ClearScreen = ansi adds the ANSI clear after the form feed for terminals that ignore it;
// only where the caller takes ANSI, and the local screen is cleared the same either way.
TEST(Output, ClearScreenSetting) {
  struct Case {
    bool ansi, graphics;
    std::string line;
  } cases[] = {
      {false, true, "\x1b[1;36m\f\r\n\r"},
      {true, true, "\x1b[1;36m\f\x1b[2J\x1b[H\r\n\r"},
      {true, false, "\f\r\n\r"},
      {false, false, "\f\r\n\r"},
  };
  for (const Case& c : cases) {
    DoorFixture f;
    f.Remote(c.graphics);
    Door& d = *f.door;
    d.settings.ansiClear = c.ansi;
    PutNewLine(d, "old text");
    f.TakeOutput();
    SelectColour(d, Colour::Cyan);
    ClearScreen(d);
    EXPECT_EQ(f.TakeOutput(), c.line) << c.ansi << c.graphics;
    EXPECT_EQ(RowWith(f.screen, "old text"), 0);
    EXPECT_EQ(f.screen.RowText(1), std::string(80, ' '));
  }
}

TEST(Output, ClearScreen) {
  DoorFixture f;
  f.Remote(true);
  Door& d = *f.door;
  PutNewLine(d, "old text");
  PutText(d, "more");
  f.TakeOutput();
  SelectColour(d, Colour::Cyan);
  QueueBell(d);
  ClearScreen(d);
  EXPECT_EQ(f.TakeOutput(), "\x1b[1;36m\a\f\r\n\r");
  EXPECT_EQ(RowWith(f.screen, "old text"), 0);
  EXPECT_EQ(RowWith(f.screen, "more"), 0);
  EXPECT_EQ(f.screen.RowText(24, 3, 12), "(F3)=Help?");
  EXPECT_NE(RowWith(f.screen, "JOHN Smith"), 0);
  EXPECT_EQ(f.screen.CursorRow(), 1);
  EXPECT_EQ(f.screen.CursorCol(), 1);
  EXPECT_EQ(d.console.LocalColour, 10);
  EXPECT_EQ(d.console.PendingColour, kGreen);
  EXPECT_EQ(f.screen.RegionTop(), 1);
  EXPECT_EQ(f.screen.RegionBottom(), 23);
  EXPECT_FALSE(d.console.StatusOverlay);
}

// The carrier is looked at once per flush of the gathered output, not per piece: a loss ends
// the visit there, and what was gathered goes nowhere.
TEST(Output, ACarrierLostIsFoundWhenTheOutputGoesOut) {
  for (int op = 0; op < 3; ++op) {
    DoorFixture f;
    f.Remote(true);
    f.line.carrier = false;
    const int touches = f.line.touches;
    EXPECT_FALSE(f.RunUntilEnd([&] {
      if (op == 0) PutText(*f.door, "x");
      if (op == 1) PutNewLine(*f.door, "x");
      if (op == 2) ClearScreen(*f.door);
    })) << op;
    EXPECT_EQ(f.line.touches, touches) << "gathering costs the line nothing";
    EXPECT_TRUE(f.RunUntilEnd([&] { FlushOutput(*f.door); })) << op;
    EXPECT_EQ(f.endedBy, EndReason::kCallerGone);
    EXPECT_TRUE(f.line.closed);
    EXPECT_EQ(f.line.output, "");
  }
}

// What one screen sends goes out as one write, byte for byte what the pieces would have sent,
// and a flush with nothing gathered writes nothing; past a few KiB a flush goes at once.
TEST(Output, PiecesGoOutAsOneWriteWhenFlushed) {
  DoorFixture f;
  f.Remote(true);
  int writes = 0;
  struct Counting : LineWrapper {
    Counting(Line& inner, int& writes) : LineWrapper(inner), writes_(writes) {}
    size_t Write(std::string_view b, int* e) override {
      ++writes_;
      return LineWrapper::Write(b, e);
    }
    int& writes_;
  };
  f.door->line = std::make_unique<Counting>(f.line, writes);
  ShowInColour(*f.door, Colour::Yellow, "Your bet");
  PutText(*f.door, "? ");
  PutNewLine(*f.door, "ok");
  EXPECT_EQ(writes, 0);
  FlushOutput(*f.door);
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(f.line.output, "\x1b[1;33mYour bet" + kGreen + "? " + kGreen + "ok\r\n\r");
  FlushOutput(*f.door);
  EXPECT_EQ(writes, 1);
  const size_t before = f.line.output.size();
  const std::string row(70, 'r');
  for (int i = 0; i < 100; ++i) PutNewLine(*f.door, row);
  EXPECT_GE(writes, 2) << "a long display goes out as it is made";
  EXPECT_LE(f.door->console.Gathered.size(), 4096u + row.size() + kGreen.size() + 3);
  FlushOutput(*f.door);
  EXPECT_EQ(f.line.output.size(), before + 100 * (kGreen.size() + row.size() + 3));
}

}  // namespace
}  // namespace zendaro::test
