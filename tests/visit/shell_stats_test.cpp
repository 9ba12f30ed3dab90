#include "visit/shell_stats.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/output.h"
#include "console/time_limit.h"
#include "support/door_fixture.h"
#include "support/sample_drop_file.h"
#include "visit/session_drop_file.h"
#include "visit/settings.h"
#include "visit/sysop_keys.h"

namespace zendaro {
namespace {

using test::DoorFixture;

struct StatsDoor : DoorFixture {
  StatsDoor() {
    Remote();
    Session& s = door->session;
    s.CallerFirstName = "John";
    s.CallerName = "John Smith";
    s.SecondsLeft = 1500;
    s.DropFile.graphicsMode = "Y";
    s.DropFile.userRecordNumber = std::string("\xD2\x04", 2);   // 1234
    s.DropFile.downloadAllowance = std::string("\x64\x00", 2);  // 100 kilobytes
    s.DropFile.password = "SWORDFISH   ";
    BindSysOpKeys(*door);
  }
  void Press(unsigned char scan) {
    keyboard.Press(ExtendedKey(scan));
    door->traps.Service();
  }
};

TEST(UserStats, RowsAreCellExact) {
  StatsDoor f;
  f.screen.MoveCursor(9, 4);
  f.Press(kScanF8);
  const std::string row24 =
      "  User's name: John Smith    Record number: 1234    Password: ************";
  const std::string row25 =
      "  Allowed download bytes: 102400  Time left: 25 min.  (Alt-!) returns?";
  EXPECT_EQ(f.screen.RowText(24, 1, 79), row24 + std::string(79 - row24.size(), ' '));
  EXPECT_EQ(f.screen.RowText(25, 1, 79), row25 + std::string(79 - row25.size(), ' '));
  for (int col = 1; col <= 79; ++col) {
    EXPECT_EQ(f.screen.At(24, col).attr, 0x1F) << col;
    EXPECT_EQ(f.screen.At(25, col).attr, 0x1F) << col;
  }
  EXPECT_EQ(f.screen.At(25, 80), Cell{});
  EXPECT_EQ(f.screen.CursorRow(), 9);
  EXPECT_EQ(f.screen.CursorCol(), 4);
  EXPECT_EQ(f.screen.RegionBottom(), 23);
  EXPECT_EQ(f.door->console.LocalColour, 13);
  EXPECT_TRUE(f.door->console.StatusOverlay);
  EXPECT_TRUE(f.door->traps.Enabled(TrapKey::kF3));
  EXPECT_TRUE(f.door->traps.Enabled(TrapKey::kAlt1));
  EXPECT_FALSE(f.door->traps.Enabled(TrapKey::kF8));
  EXPECT_EQ(f.line.output, "");  // nothing of this reaches the caller
}

TEST(UserStats, NumbersAndTheSecondPress) {
  StatsDoor f;
  f.door->session.DropFile.downloadAllowance = std::string("\x00\x00", 2);
  f.door->session.SecondsLeft = -40;
  f.Press(kScanF8);
  EXPECT_EQ(f.screen.RowText(25, 1, 58),
            "  Allowed download bytes: 0  Time left:-1 min.  (Alt-!) re");

  // A second F8 does nothing while the statistics stand: they are a snapshot.
  f.door->session.SecondsLeft = 600;
  f.Press(kScanF8);
  EXPECT_EQ(f.screen.RowText(25, 39, 46), ":-1 min.");

  // No 16-bit limit on the allowance.
  f.door->session.DropFile.downloadAllowance = std::string("\xFF\x7F", 2);
  EXPECT_EQ(UserStatsRow25(*f.door),
            "  Allowed download bytes: 33553408  Time left: 10 min.  (Alt-!) returns?");
}

TEST(UserStats, ALongNameIsCutToKeepTheRowIn79Columns) {
  StatsDoor f;
  f.door->session.CallerName = "Maximilian Alexander-Featherstonehaugh";
  std::string row = UserStatsRow24(*f.door);
  EXPECT_EQ(row.size(), 79u);
  EXPECT_EQ(row, "  User's name: Maximilian Alex    Record number: 1234    Password: ************");
  f.door->session.DropFile.userRecordNumber = std::string("\x05\x00", 2);
  EXPECT_EQ(UserStatsRow24(*f.door),
            "  User's name: Maximilian Alexand    Record number: 5    Password: ************");
}

TEST(UserStats, ThePasswordIsNeverShown) {
  StatsDoor f;
  f.Press(kScanF8);
  for (int row = 1; row <= 25; ++row)
    EXPECT_THAT(f.screen.RowText(row), testing::Not(testing::HasSubstr("SWORDFISH"))) << row;
  EXPECT_THAT(f.line.output, testing::Not(testing::HasSubstr("SWORDFISH")));
}

// Records the order of what the SysOp's terminal goes through around the shell, and what the
// local screen showed when the interpreter started.
struct Recording : Shell, LocalConsole {
  explicit Recording(const LocalScreen& screen) : screen(screen) {}
  const LocalScreen& screen;
  std::vector<std::string> events;
  std::string row24, row25;
  void RunInteractive(const std::string& interpreter) override {
    events.push_back("run " + interpreter);
    row24 = screen.RowText(24, 1, 79);
    row25 = screen.RowText(25, 1, 79);
  }
  bool Start() override { return true; }
  void Present() override { events.push_back("present"); }
  void Suspend() override { events.push_back("suspend"); }
  void Resume() override { events.push_back("resume"); }
  void Stop() override { events.push_back("stop"); }
};

TEST(Shell, FiveMinutesInTheShellAreChargedAndTheTimeOutCountsFromTheReturn) {
  StatsDoor f;
  f.door->session.SecondsLeft = 1200;
  f.shell.secondsPerRun = 300;
  double lastTick = f.door->session.LastTick;
  f.door->console.LastKeyTime = f.door->Now() - 200;  // the caller was already idle
  f.Press(kScanF6);

  ASSERT_EQ(f.shell.runs, std::vector<std::string>{"/bin/sh"});
  EXPECT_DOUBLE_EQ(f.clock.paused, 0.25);
  EXPECT_DOUBLE_EQ(f.door->console.LastKeyTime, f.door->Now());
  // Not given back: the next wait charges the shell's time, as any elapsed time.
  EXPECT_FLOAT_EQ(f.door->session.SecondsLeft, 1200);
  EXPECT_DOUBLE_EQ(f.door->session.LastTick, lastTick);
  EXPECT_NEAR(f.door->Now() - f.door->session.LastTick, 300.25, 0.01);
  const std::string out = f.TakeOutput();

  const std::string before =
      "\x1b[1;32m\r\n\r\x1b[1;32mThe has dropped to DOS, please wait ... \r\n\r";
  EXPECT_EQ(out.substr(0, before.size()), before);
  EXPECT_THAT(out, testing::HasSubstr("\x1b[1;37mI'm back! Thanks for waiting, John!\r\n\r"));
  // The status line is back without either screen being cleared.
  EXPECT_EQ(out.find('\f'), std::string::npos);
  EXPECT_EQ(f.screen.RowText(24, 1, 12), "  (F3)=Help?");
  EXPECT_EQ(f.screen.RowText(1, 1, 35), "I'm back! Thanks for waiting, John!");
  EXPECT_EQ(f.screen.At(1, 1).attr, 15);
  EXPECT_EQ(f.screen.RegionBottom(), 23);
  EXPECT_FALSE(f.door->console.StatusOverlay);
  EXPECT_EQ(f.door->console.LocalColour, 13);

  TimeCheck(*f.door);  // no keyboard time-out: the idle time counts from the return
  EXPECT_NEAR(f.door->session.SecondsLeft, 900, 0.5);
  EXPECT_THAT(f.line.output, testing::Not(testing::HasSubstr("Keyboard timeout!")));
  f.clock.Advance(301);
  EXPECT_TRUE(f.RunUntilEnd([&] { TimeCheck(*f.door); }));
  EXPECT_THAT(f.line.output, testing::HasSubstr("Keyboard timeout!"));
}

// The view is painted with the hint before the shell runs; the shell itself hands the terminal
// over and takes it back (the platform's shell tests show that).
TEST(Shell, RunsOnTheSysOpsTerminalOnceTheHintIsShown) {
  StatsDoor f;
  Recording rec(f.screen);
  f.door->platform.shell = &rec;
  f.door->platform.console = &rec;
  f.Press(kScanF6);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"present", "run /bin/sh"}));
  const std::string exitHint = "Just type EXIT to return to Zendaro.";
  EXPECT_EQ(rec.row24, exitHint + std::string(79 - exitHint.size(), ' '));
  EXPECT_EQ(rec.row25, std::string(79, ' '));
  // Nothing of the SysOp's screen went to the caller.
  EXPECT_THAT(f.line.output, testing::Not(testing::HasSubstr("Just type EXIT")));
}

TEST(Shell, TheInterpreterComesFromTheSettingThenTheEnvironment) {
  StatsDoor f;
  f.door->platform.environment = {"PCB=/DTE", "SHELL=/bin/bash"};
  EXPECT_EQ(ShellInterpreter(*f.door), "/bin/bash");
  f.door->settings.shell = "/usr/bin/zsh";
  EXPECT_EQ(ShellInterpreter(*f.door), "/usr/bin/zsh");
  f.door->settings.shell.clear();
  for (const char* unusable : {"SHELL=", "SHELL=bin/evil", "MYSHELL=/bin/bash"}) {
    f.door->platform.environment = {unusable};
    EXPECT_EQ(ShellInterpreter(*f.door), "/bin/sh") << unusable;
  }
}

// A relative $SHELL would run whatever that name finds in the door's directory: the settings,
// the interpreter named with the statistics and the shell key all fall back to /bin/sh alike.
TEST(Shell, ARelativeShellVariableGivesTheSameFallbackEverywhere) {
  for (const char* variable : {"SHELL=bin/evil", "SHELL=", "SHELL=/bin/bash"}) {
    StatsDoor f;
    f.door->platform.environment = {"HOME=/home/sysop", variable};
    LoadSettings(*f.door);
    const std::string expected =
        std::string(variable) == "SHELL=/bin/bash" ? "/bin/bash" : "/bin/sh";
    EXPECT_EQ(f.door->settings.shell, expected) << variable;
    EXPECT_EQ(ShellInterpreter(*f.door), expected) << variable;
    f.Press(kScanF6);
    EXPECT_EQ(f.shell.runs, std::vector<std::string>{expected}) << variable;
  }
}

}  // namespace
}  // namespace zendaro
