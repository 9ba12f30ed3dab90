// The terminal view, the shell and their pieces. What needs a terminal runs in a child
// process whose controlling terminal is a pty, so it works with or without one here.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>

#include "base/cp437.h"
#include "env/clock.h"
#include "env/stop_signals.h"
#include "os/posix_shell.h"
#include "os/posix_stop_signals.h"
#include "os/system_clock.h"
#include "os/terminal_console.h"
#include "screen/local_screen.h"
#include "support/fakes.h"
#include "support/pty_pair.h"
#include "support/terminal_child.h"

namespace zendaro {
namespace {

using test::RunOnTerminal;

// RunOnTerminal on a fresh pseudo-terminal of `rows` by `cols`.
int RunOnSizedTerminal(unsigned short rows, unsigned short cols, const std::function<int()>& body,
                       std::string* output) {
  test::PtyPair pty;
  int slave = pty.HoldSlave();
  struct winsize ws = {rows, cols, 0, 0};
  ioctl(slave, TIOCSWINSZ, &ws);
  return RunOnTerminal(pty, body, output);
}

TEST(Cp437Test, EveryByteHasItsOwnVisibleGlyph) {
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) {
    char32_t u = Cp437ToUnicode(static_cast<unsigned char>(b));
    EXPECT_FALSE(u < 0x20 || (u >= 0x7F && u < 0xA0)) << "byte " << b << " is a control";
    seen.insert(u);
  }
  EXPECT_EQ(seen.size(), 255u) << "only 0 and 32 share a glyph (the blank)";
  struct Case {
    unsigned char byte;
    char32_t glyph;
  } cases[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x03, U'♥'}, {0x0D, U'♪'},      {0x1A, U'→'},
      {0x41, U'A'}, {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x9C, U'£'},      {0xB0, U'░'},
      {0xB3, U'│'}, {0xC9, U'╔'}, {0xCD, U'═'}, {0xDB, U'█'},      {0xE1, U'ß'},
      {0xE3, U'π'}, {0xF8, U'°'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437ToUnicode(c.byte), c.glyph) << int(c.byte);
}

TEST(Cp437Test, WithoutUnicodeLinesAndBlocksUseTheLineDrawingSet) {
  for (int b = 0; b < 256; ++b) {
    const NarrowGlyph g = Cp437Narrow(static_cast<unsigned char>(b));
    EXPECT_TRUE(g.ascii >= 32 && g.ascii < 127) << "byte " << b;
    const bool lineOrBlock = (b >= 0xB0 && b <= 0xDF) || b == 0xFE;
    if (lineOrBlock) {
      EXPECT_NE(g.acs, 0) << "byte " << b;
      EXPECT_NE(g.ascii, '?') << "byte " << b;
    }
  }
  struct Case {
    unsigned char byte;
    char acs, ascii;
  } cases[] = {
      {0xC4, 'q', '-'}, {0xB3, 'x', '|'}, {0xDA, 'l', '+'}, {0xBF, 'k', '+'}, {0xC0, 'm', '+'},
      {0xD9, 'j', '+'}, {0xC3, 't', '+'}, {0xB4, 'u', '+'}, {0xC2, 'w', '+'}, {0xC1, 'v', '+'},
      {0xC5, 'n', '+'}, {0xC9, 'l', '+'}, {0xBB, 'k', '+'}, {0xC8, 'm', '+'}, {0xBC, 'j', '+'},
      {0xCD, 'q', '='}, {0xBA, 'x', '|'}, {0xCE, 'n', '+'}, {0xDB, '0', '#'}, {0xB0, 'h', ':'},
      {0xB1, 'a', '%'}, {0xF8, 'f', 'o'}, {0x82, 0, 'e'},   {'A', 0, 'A'},    {0x00, 0, ' '},
  };
  for (const auto& c : cases) {
    const NarrowGlyph g = Cp437Narrow(c.byte);
    EXPECT_EQ(g.acs, c.acs) << int(c.byte);
    EXPECT_EQ(g.ascii, c.ascii) << int(c.byte);
  }
}

TEST(CursesColourTest, PcAttributesOnSixteenAndEightColourTerminals) {
  struct Case {
    unsigned char attr;
    short fg16, fg8, bg;
    bool bold8;
  } cases[] = {
      {0x07, 7, 7, 0, false}, {0x0A, 10, 2, 0, true}, {0x0C, 9, 1, 0, true},
      {0x0E, 11, 3, 0, true}, {0x06, 3, 3, 0, false}, {0x01, 4, 4, 0, false},
      {0x1F, 15, 7, 4, true}, {0x1B, 14, 6, 4, true}, {0x1E, 11, 3, 4, true},
      {0x0D, 13, 5, 0, true}, {0x9F, 15, 7, 4, true}, {0x70, 0, 0, 7, false},
  };
  for (const auto& c : cases) {
    CursesColour sixteen = CursesColourFor(c.attr, 256);
    EXPECT_EQ(sixteen.fg, c.fg16) << int(c.attr);
    EXPECT_EQ(sixteen.bg, c.bg) << int(c.attr);
    EXPECT_FALSE(sixteen.bold);
    CursesColour eight = CursesColourFor(c.attr, 8);
    EXPECT_EQ(eight.fg, c.fg8) << int(c.attr);
    EXPECT_EQ(eight.bg, c.bg) << int(c.attr);
    EXPECT_EQ(eight.bold, c.bold8) << int(c.attr);
  }
}

TEST(TerminalConsoleTest, HeadlessWithoutATerminal) {
  // Standard input and output that are not a terminal: the door runs headless.
  LocalScreen screen;
  TerminalKeyboard keyboard;
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    TerminalConsole console(screen, &keyboard);
    bool started = console.Start();
    console.Present();
    console.Suspend();
    console.Resume();
    console.Stop();
    console.Stop();
    _exit(!started && keyboard.PollFd() == -1 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(TerminalConsoleTest, PaintsGlyphsAndColoursAndGivesTheTerminalBack) {
  test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  int slave = pty.HoldSlave();
  struct winsize ws = {25, 80, 0, 0};
  ioctl(slave, TIOCSWINSZ, &ws);
  termios cooked;
  tcgetattr(slave, &cooked);
  cooked.c_lflag |= ICANON | ECHO;
  tcsetattr(slave, TCSANOW, &cooked);
  std::string out;
  int code = RunOnTerminal(
      pty,
      [] {
        LocalScreen screen;
        TerminalKeyboard keyboard;
        TerminalConsole console(screen, &keyboard);
        if (!console.Start()) return 10;
        if (keyboard.PollFd() != 0) return 11;
        screen.SetAttribute(0x1F);
        screen.Write("\x01 Zendaro \xC9\xCD\xBB");
        console.Present();
        console.Present();  // nothing moved: nothing more to draw
        console.Stop();
        termios after;
        tcgetattr(0, &after);
        return (after.c_lflag & ICANON) && keyboard.PollFd() == -1 ? 0 : 12;
      },
      &out);
  EXPECT_EQ(code, 0) << out;
  EXPECT_THAT(out, testing::HasSubstr("☺ Zendaro ╔═╗")) << out;
  EXPECT_THAT(out, testing::HasSubstr("\x1b[44m")) << "blue background";
}

TEST(TerminalConsoleTest, AKeyboardWhoseTerminalHangsUpIsNoLongerPolled) {
  test::PtyPair pty;
  pid_t pid = test::StartOnTerminal(pty, [] {
    PosixStopSignals stop;  // as the door does: a hang-up signal must not kill it
    LocalScreen screen;
    TerminalKeyboard keyboard;
    TerminalConsole console(screen, &keyboard);
    if (!console.Start()) return 10;
    for (int i = 0; i < 100; ++i) {
      keyboard.ReadKey();
      if (keyboard.PollFd() == -1) return 0;
      struct pollfd p = {keyboard.PollFd(), POLLIN, 0};
      poll(&p, 1, 50);
    }
    return 11;
  });
  std::string out = pty.ReadMaster(1, 5.0);
  EXPECT_FALSE(out.empty()) << "the view started";
  pty.CloseMaster();
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TerminalConsoleTest, AltShiftOneIsOneKeyNothingTyped) {
  for (const char* typed : {"\x1b!",
                            "\x1b"
                            "1"}) {
    SCOPED_TRACE(typed + 1);
    test::PtyPair pty;
    pid_t pid = test::StartOnTerminal(pty, [] {
      LocalScreen screen;
      TerminalKeyboard keyboard;
      TerminalConsole console(screen, &keyboard);
      if (!console.Start()) return 10;
      console.Present();
      for (int i = 0; i < 200; ++i) {
        struct pollfd p = {keyboard.PollFd(), POLLIN, 0};
        poll(&p, 1, 50);
        std::string key = keyboard.ReadKey();
        if (key.empty()) continue;
        if (key != ExtendedKey(kScanAlt1)) return 12;
        return keyboard.ReadKey().empty() ? 0 : 13;  // nothing of it left over
      }
      return 11;
    });
    EXPECT_FALSE(pty.ReadMaster(1, 5.0).empty()) << "the view started";
    pty.WriteMaster(typed);
    std::string out;
    EXPECT_EQ(test::AwaitTerminalChild(pty, pid, &out), 0);
  }
}

TEST(TerminalConsoleTest, ASmallTerminalIsClippedNotACrash) {
  std::string out;
  int code = RunOnSizedTerminal(
      5, 20,
      [] {
        LocalScreen screen;
        TerminalConsole console(screen, nullptr);
        if (!console.Start()) return 10;
        screen.MoveCursor(25, 70);
        screen.Write("status row far outside");
        console.Present();
        screen.MoveCursor(1, 1);
        screen.Write("visible");
        console.Present();
        return 0;  // the destructor gives the terminal back
      },
      &out);
  EXPECT_EQ(code, 0) << out;
  EXPECT_THAT(out, testing::HasSubstr("visible"));
  EXPECT_THAT(out, testing::Not(testing::HasSubstr("far outside")));
}

TEST(TerminalConsoleTest, ASmallTerminalSaysSoOnItsLastRow) {
  struct Case {
    unsigned short cols, rows;
    unsigned short shownCols;  // as the message gives it: a size past 1000 counts as 1000
  } cases[] = {{60, 20, 60}, {79, 25, 79}, {80, 23, 80}, {79, 24, 79}, {40000, 20, 1000}};
  for (const Case& c : cases) {
    const std::string message = "Zendaro needs 80x24; this terminal is " +
                                std::to_string(c.shownCols) + "x" + std::to_string(c.rows);
    SCOPED_TRACE(message);
    std::string out;
    int code = RunOnSizedTerminal(
        c.rows, c.cols,
        [] {
          LocalScreen screen;
          TerminalConsole console(screen, nullptr);
          if (!console.Start()) return 10;
          screen.Write("top row");
          console.Present();
          return 0;
        },
        &out);
    EXPECT_EQ(code, 0) << out;
    EXPECT_THAT(out, testing::HasSubstr(message)) << out;
    EXPECT_THAT(out, testing::HasSubstr("top row")) << out;
  }
}

// The usual default terminal: everything but the top row of the caller's area, no warning.
TEST(TerminalConsoleTest, AnEightyByTwentyFourTerminalLeavesOutTheTopRow) {
  std::string out;
  int code = RunOnSizedTerminal(
      24, 80,
      [] {
        LocalScreen screen;
        TerminalConsole console(screen, nullptr);
        if (!console.Start()) return 10;
        screen.Write("first row");
        screen.MoveCursor(2, 1);
        screen.Write("second row");
        screen.MoveCursor(23, 1);
        screen.Write("last of the area");
        screen.MoveCursor(25, 1);
        screen.Write("status row two");
        screen.MoveCursor(2, 5);
        console.Present();
        return 0;
      },
      &out);
  EXPECT_EQ(code, 0) << out;
  EXPECT_THAT(out, testing::Not(testing::HasSubstr("first row"))) << out;
  EXPECT_THAT(out, testing::Not(testing::HasSubstr("needs"))) << out;
  // Where each row lands is shown on a real terminal by the end-to-end test in tmux.
  for (const char* text : {"second row", "last of the area", "status row two"})
    EXPECT_THAT(out, testing::HasSubstr(text)) << out;
}

// A terminal of any size costs what an 80x26 one does: curses is never told of more.
TEST(TerminalConsoleTest, AHugeTerminalIsNeitherACrashNorAllocatedWhole) {
  struct Case {
    unsigned short rows, cols;
  } cases[] = {{40000, 80}, {40000, 40000}, {100, 40000}, {65535, 65535}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols));
    std::string out;
    int code = RunOnSizedTerminal(
        c.rows, c.cols,
        [] {
          // What the view costs on top of the process (a fork of the test, which may hold
          // much already: a sanitizer's shadow memory) is its growth in pages.
          long pages = 0;
          std::ifstream("/proc/self/statm") >> pages >> pages;
          const long before = pages * (sysconf(_SC_PAGESIZE) / 1024);
          LocalScreen screen;
          TerminalConsole console(screen, nullptr);
          if (!console.Start()) return 10;
          screen.Write("top row");
          console.Present();
          // The numbers given to curses are not left for what the door starts later.
          if (std::getenv("LINES") || std::getenv("COLUMNS")) return 11;
          struct rusage usage;
          getrusage(RUSAGE_SELF, &usage);
          // Kilobytes. Curses' windows of a 40,000 x 80 terminal alone would be about 90 MB.
          return usage.ru_maxrss - before < 32 * 1024 ? 0 : 12;
        },
        &out);
    EXPECT_EQ(code, 0) << out;
    EXPECT_THAT(out, testing::HasSubstr("top row"));
    EXPECT_THAT(out, testing::Not(testing::HasSubstr("needs")));
  }
}

// A terminal that grows past what curses can hold while the door runs: the view keeps
// drawing its 80x25, and a shrink below 80x24 brings the message.
TEST(TerminalConsoleTest, AResizeToAnySizeIsTaken) {
  std::string out;
  int code = RunOnSizedTerminal(
      25, 80,
      [] {
        LocalScreen screen;
        TerminalConsole console(screen, nullptr);
        if (!console.Start()) return 10;
        screen.Write("before");
        console.Present();
        struct winsize big = {50000, 50000, 0, 0};
        ioctl(0, TIOCSWINSZ, &big);
        raise(SIGWINCH);
        screen.Write(" grown");
        console.Present();
        struct winsize small = {20, 60, 0, 0};
        ioctl(0, TIOCSWINSZ, &small);
        raise(SIGWINCH);
        screen.Write(" shrunk");
        console.Present();
        return 0;
      },
      &out);
  EXPECT_EQ(code, 0) << out;
  EXPECT_THAT(out, testing::HasSubstr("grown"));
  EXPECT_THAT(out, testing::HasSubstr("Zendaro needs 80x24; this terminal is 60x20")) << out;
}

TEST(TerminalConsoleTest, WithoutUnicodeLinesAreDrawnNeverQuestionMarks) {
  std::string out;
  int code = RunOnSizedTerminal(
      25, 80,
      [] {
        setenv("LC_ALL", "C", 1);  // ASCII only
        LocalScreen screen;
        TerminalConsole console(screen, nullptr);
        if (!console.Start()) return 10;
        screen.Write("\xC9\xCD\xBB caf\x82");
        console.Present();
        return 0;
      },
      &out);
  EXPECT_EQ(code, 0) << out;
  // xterm's line-drawing set: l, q and k are the corner, the line and the other corner.
  EXPECT_THAT(out, testing::HasSubstr("lqk")) << out;
  EXPECT_THAT(out, testing::HasSubstr("cafe")) << out;
  EXPECT_THAT(out, testing::Not(testing::HasSubstr("???"))) << out;
}

TEST(PosixShellTest, ChoosesTheInterpreterWithoutBuildingACommand) {
  EXPECT_EQ(PosixShell::Choose("/bin/bash", "/bin/zsh"), "/bin/bash");
  EXPECT_EQ(PosixShell::Choose("sh", nullptr), "sh");  // looked up on PATH
  EXPECT_EQ(PosixShell::Choose("", "/usr/bin/fish"), "/usr/bin/fish");
  EXPECT_EQ(PosixShell::Choose("", "fish"), "/bin/sh");
  EXPECT_EQ(PosixShell::Choose("", nullptr), "/bin/sh");
  EXPECT_EQ(PosixShell::Choose("bin/sh", nullptr), "");
  EXPECT_EQ(PosixShell::Choose("./sh", nullptr), "");
  EXPECT_EQ(PosixShell::Choose("sh -c 'rm -rf /'", nullptr), "");  // has a slash: refused
}

using test::CountingConsole;

// Whether `pid` still runs (a zombie has ended; nobody here may be left to reap it).
bool StillRuns(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t end = stat.rfind(')');
  return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] != 'Z';
}

TEST(PosixShellTest, RunsOnTheSysOpsTerminalAndWaits) {
  test::PtyPair pty;
  std::string out;
  bool sent = false;
  int code = RunOnTerminal(
      pty,
      [] {
        CountingConsole console;
        PosixShell shell(&console, nullptr);
        // The shell's own standard streams are the caller's here; the shell must still use
        // /dev/tty (the same pty in this test).
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        setenv("PS1", "", 1);
        shell.RunInteractive("sh");
        if (!shell.LastRunStarted()) return 20;
        return console.suspends == 1 && console.resumes == 1 ? 0 : 21;
      },
      &out,
      [&](const std::string&) {
        if (!sent) pty.WriteMaster("echo answer=$((6*7)); exit\n");
        sent = true;
      });
  EXPECT_EQ(code, 0) << out;
  EXPECT_THAT(out, testing::HasSubstr("answer=42")) << out;
}

// A host's stop signal while the SysOp's shell runs a long job: the shell and the job in
// front are hung up, or killed when they shut the hang-up and SIGTERM out, and the door goes
// on well before the host's own SIGTERM (five seconds after its SIGHUP) would come.
TEST(PosixShellTest, AStopSignalEndsTheShellAndItsJobWithinSeconds) {
  const struct {
    const char* name;
    const char* typed;
  } cases[] = {
      {"a job that takes the hang-up", "sh -c 'echo job=$$; exec sleep 600'\n"},
      {"a shell and job deaf to SIGHUP and SIGTERM",
       "trap '' HUP TERM; sh -c 'echo job=$$; exec sleep 600'\n"},
  };
  for (const auto& c : cases) {
    test::PtyPair pty;
    const pid_t door = test::StartOnTerminal(pty, [] {
      CountingConsole console;
      PosixStopSignals stops;
      PosixShell shell(&console, nullptr, &stops);
      setenv("PS1", "", 1);
      shell.RunInteractive("sh");
      if (!shell.LastRunStarted()) return 20;
      if (!stops.Requested()) return 21;
      return console.suspends == 1 && console.resumes == 1 ? 0 : 22;
    });
    std::string out;
    bool typed = false;
    pid_t job = 0;
    double stoppedAt = 0;
    const int code = test::AwaitTerminalChild(pty, door, &out, [&](const std::string& seen) {
      if (!typed) pty.WriteMaster(c.typed);
      typed = true;
      const size_t at = seen.find("job=");
      if (job == 0 && at != std::string::npos && seen.find('\n', at) != std::string::npos) {
        job = std::atoi(seen.c_str() + at + 4);
        kill(door, SIGHUP);
        stoppedAt = MonotonicSeconds();
      }
    });
    EXPECT_EQ(code, 0) << c.name << ": " << out;
    ASSERT_GT(job, 0) << c.name << ": " << out;
    EXPECT_LT(MonotonicSeconds() - stoppedAt, 5) << c.name;
    // The job is gone too, not left holding the SysOp's terminal.
    const double deadline = MonotonicSeconds() + 10;
    while (StillRuns(job) && MonotonicSeconds() < deadline) {
    }
    EXPECT_FALSE(StillRuns(job)) << c.name << ": the job " << job << " lives on";
  }
}

TEST(PosixShellTest, RefusesATerminalThatIsTheCallersLine) {
  test::PtyPair pty;
  std::string out;
  int code = RunOnTerminal(
      pty,
      [] {
        CountingConsole console;
        PosixLineOpener opener;
        auto line = opener.Open({"stdio", 0, 8});  // the caller is on this very terminal
        PosixShell shell(&console, &opener);
        shell.RunInteractive("/bin/sh");
        return !shell.LastRunStarted() && console.suspends == 0 ? 0 : 30;
      },
      &out);
  EXPECT_EQ(code, 0) << out;
}

TEST(PosixShellTest, NoTerminalNoShell) {
  pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no controlling terminal any more
    CountingConsole console;
    PosixShell shell(&console, nullptr);
    shell.RunInteractive("/bin/sh");
    _exit(!shell.LastRunStarted() && console.suspends == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace zendaro

namespace zendaro {
namespace {

TEST(Cp437Test, SessionAreaTextIsWhatTheDoorLeftOnTheScreen) {
  LocalScreen screen;
  screen.SetScrollRegion(1, 23);
  screen.Write("  Have a good evening, \x01.   ");
  screen.NewLine();
  screen.NewLine();
  screen.Write("\xC9\xCD\xBB");
  screen.MoveCursor(24, 1);
  screen.Write("status rows are not part of it");
  EXPECT_EQ(SessionAreaText(screen), "  Have a good evening, \u263A.\n\n\u2554\u2550\u2557\n");
  EXPECT_EQ(SessionAreaText(LocalScreen()), "");
}

}  // namespace
}  // namespace zendaro
