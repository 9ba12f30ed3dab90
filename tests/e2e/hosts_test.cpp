// The built door under the hosts SysOps run on Linux today: the drop files they write (in any
// case, in a node directory), the signals they stop a door with, and what the SysOp sees when
// the door cannot start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "formats/player_record.h"
#include "support/door_directory.h"
#include "support/door_wait.h"
#include "support/failure_report.h"
#include "support/host_drop_file_text.h"
#include "support/pty_door.h"
#include "support/sample_drop_file.h"
#include "support/tmux_terminal.h"

namespace zendaro::test {
namespace {

using testing::HasSubstr;
using testing::Not;

const std::vector<std::string> kEnvironment = {"PATH=/usr/bin:/bin"};
const char* const kNoTimeStakes = "none\r\nno\r\nno\r\n";
const char* const kTimeStakes = "none\r\nyes\r\nno\r\n";

// DOOR32.SYS for Ann Lee with 30 minutes on node 4; comm type 2 hands over descriptor 3.
std::string Door32(const std::string& commType, const std::string& realName = "Ann Lee") {
  return HostFileText(
      {commType, "3", "38400", "Harbour", "17", realName, "annie", "30", "30", "1", "4"});
}

// DOOR.SYS on COM1 at 19200 for the caller named on line 10.
std::string DoorSys(const std::string& name) {
  return DoorSysText({{1, "COM1:"},
                      {2, "19200"},
                      {4, "4"},
                      {6, "Y"},
                      {10, name},
                      {19, "30"},
                      {20, "GR"},
                      {44, "09:30"}});
}

// Answers each prompt in turn; false (with the failure recorded) when one never comes.
bool Answer(PtyDoor& door, const std::vector<std::pair<std::string, std::string>>& steps,
            const std::string& lineEnd = "\r") {
  for (const auto& [prompt, reply] : steps) {
    if (!door.Expect(prompt, kWait)) {
      ADD_FAILURE() << "no " << testing::PrintToString(prompt) << " in "
                    << testing::PrintToString(door.Output());
      return false;
    }
    door.Send(reply + lineEnd);
  }
  return true;
}

// The opening screens, answered: banner, title, no instructions, no past results.
const std::vector<std::pair<std::string, std::string>> kOpening = {
    {") to continue? ", ""}, {") to continue? ", ""}, {"=no? ", ""}, {"=yes? ", "n"}};
// A new player's enrolment: not playable by others (so never asked for a stop total).
const std::vector<std::pair<std::string, std::string>> kEnrolment = {{"=yes? ", "n"},
                                                                     {") to continue? ", ""}};
// No bet, quitting, the rankings, the closing screen.
const std::vector<std::pair<std::string, std::string>> kQuit = {
    {"=quit? ", ""}, {"=no? ", "y"}, {"=yes? ", ""}, {") to continue? ", ""}};

template <typename... Lists>
std::vector<std::pair<std::string, std::string>> Steps(const Lists&... lists) {
  std::vector<std::pair<std::string, std::string>> all;
  (all.insert(all.end(), lists.begin(), lists.end()), ...);
  return all;
}

TEST(HostsEndToEnd, ANodeDirectoryWithDoor32SysOverATelnetSocket) {
  DoorDirectory dir;
  dir.Write("ZENDARO", kTimeStakes);  // time offered: DOOR32.SYS cannot pay it back
  dir.Write("node4/door32.sys", Door32("2"));
  PtyDoor door(PtyDoor::Mode::kSocket);
  ASSERT_TRUE(door.Start(dir.path(), {"node4/"}, kEnvironment));
  ASSERT_TRUE(Answer(door, Steps(kOpening, kEnrolment, kQuit), "\r\n"));
  EXPECT_EQ(door.WaitExit(kWait), 0) << door.Output();
  // Straight from the results offer to the enrolment: no stake question.
  EXPECT_THAT(door.Output(), Not(HasSubstr("=S(core)? ")));
  // The BBS's name from the file's host identification.
  EXPECT_THAT(door.Output(), HasSubstr("Returning to \x1b[1;34mHarbour"));
  EXPECT_EQ(dir.Read("node4/door32.sys"), Door32("2"));  // never written back
  EXPECT_THAT(dir.Read("ZENDARO.LOG"), HasSubstr("ANN Lee played The Dealer for score"));
}

TEST(HostsEndToEnd, APcBoardSysNamedInTheWrongCaseIsWrittenBackToTheFileThatIsThere) {
  DoorDirectory dir;
  PtyDoor door(PtyDoor::Mode::kDevice);
  dir.Write("ZENDARO", kNoTimeStakes);
  dir.Write("ZENDARO.INI", "COM1 = " + door.SlavePath() + "\r\n");
  dir.Write("node1/PCBOARD.SYS", AnnLeeDropFile());
  ASSERT_TRUE(door.Start(dir.path(), {"node1/pcboard.sys"}, kEnvironment));
  ASSERT_TRUE(Answer(door, Steps(kOpening, kEnrolment, kQuit)));
  EXPECT_EQ(door.WaitExit(kWait), 0) << door.Output();
  EXPECT_FALSE(dir.Exists("node1/pcboard.sys"));
  const std::string back = dir.Read("node1/PCBOARD.SYS");
  ASSERT_EQ(back.size(), 128u);
  EXPECT_EQ(back.substr(0, 2), " 0");
  EXPECT_EQ(back.substr(2), AnnLeeDropFile().substr(2));
}

// A host that hands the caller over as the door's own standard input (DOOR32.SYS handle 0 on a
// terminal): that terminal is the caller's, so the SysOp's local screen must not be drawn on it.
TEST(HostsEndToEnd, AHandleThatIsTheDoorsOwnTerminalGetsNoLocalScreen) {
  DoorDirectory dir;
  dir.Write("ZENDARO", kNoTimeStakes);
  dir.Write("door32.sys", HostFileText({"2", "0", "38400", "Harbour", "17", "Ann Lee", "", "30",
                                        "30", "1", "4"}));
  PtyDoor door(PtyDoor::Mode::kStdio);
  ASSERT_TRUE(door.Start(dir.path(), {"door32.sys"}, {"PATH=/usr/bin:/bin", "TERM=xterm"}));
  ASSERT_TRUE(Answer(door, Steps(kOpening, kEnrolment, kQuit)));
  EXPECT_EQ(door.WaitExit(kWait), 0) << door.Output();
  // The local screen would begin by switching the terminal (TERM=xterm) to its other screen.
  EXPECT_THAT(door.Output(), Not(HasSubstr("\x1b[?1049h")));
  EXPECT_THAT(dir.Read("ZENDARO.LOG"), HasSubstr("ANN Lee played The Dealer for score"));
}

// A host that names a handle it never handed over: the descriptor is then free, or one the
// door has since opened for itself, and neither is the caller. The door starts with nothing
// beyond its standard streams, as a host that forgot the handle would leave it.
TEST(HostsEndToEnd, AHandleTheHostNeverHandedOverIsReportedNotTaken) {
  DoorDirectory dir;
  dir.Write("ZENDARO", kNoTimeStakes);
  dir.Write("door32.sys", Door32("2"));
  // No stdio line either, so the handle cannot mean standard input and output.
  dir.Write("ZENDARO.INI", "COM1 = /dev/ttyS0\r\n");
  PtyDoor door(PtyDoor::Mode::kDevice);
  door.SetStandardError(dir.path() + "/stderr.txt");
  const std::string closeAll = "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; exec '";
  ASSERT_TRUE(door.Start(dir.path(), {"-c", closeAll + ZENDARO_BINARY + "' door32.sys"},
                         kEnvironment, "/bin/sh"));
  EXPECT_EQ(door.WaitExit(kWait), 0);
  EXPECT_EQ(
      dir.Read("stderr.txt"),
      "zendaro: descriptor 3 (the handle in door32.sys): Bad file descriptor (failure 52, line "
      "10120)\n");
  EXPECT_EQ(dir.Read("DoorErro.rs!").substr(0, 17), "Zendaro error 52 ");
}

// A host that runs the door on its own standard input and output writes the handle -1, or a
// number it never handed over: with COM1 a stdio line the caller is there, and with
// ClearScreen = ansi every clear screen also reaches terminals that ignore the form feed.
TEST(HostsEndToEnd, AHandleOfMinusOneOrNoneHandedOverIsTheStandardStreams) {
  for (const char* handle : {"-1", "3"}) {
    DoorDirectory dir;
    dir.Write("ZENDARO", kNoTimeStakes);
    dir.Write("ZENDARO.INI", "COM1 = stdio\r\nClearScreen = ansi\r\n");
    dir.Write("door32.sys", HostFileText({"2", handle, "38400", "Harbour", "17", "Ann Lee", "",
                                          "30", "30", "1", "4"}));
    PtyDoor door(PtyDoor::Mode::kStdio);
    door.SetStandardError(dir.path() + "/stderr.txt");
    const std::string closeAll = "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; exec '";
    ASSERT_TRUE(door.Start(dir.path(), {"-c", closeAll + ZENDARO_BINARY + "' door32.sys"},
                           kEnvironment, "/bin/sh"));
    ASSERT_TRUE(Answer(door, Steps(kOpening, kEnrolment, kQuit))) << handle;
    EXPECT_EQ(door.WaitExit(kWait), 0) << door.Output();
    EXPECT_THAT(door.Output(), HasSubstr("\x1b[1;32m\f\x1b[2J\x1b[H\r\n\r")) << handle;
    EXPECT_EQ(dir.Read("stderr.txt"), "") << handle;
    EXPECT_FALSE(dir.Exists("DoorErro.rs!")) << handle;
    EXPECT_THAT(dir.Read("ZENDARO.LOG"), HasSubstr("ANN Lee played The Dealer for score"));
  }
}

// One caller, three hosts: enrolled from PCBOARD.SYS, found again from DOOR32.SYS and from
// DOOR.SYS whatever their casing, and never enrolled twice.
TEST(HostsEndToEnd, TheSameCallerFromEachDropFileIsTheSamePlayer) {
  DoorDirectory dir;
  dir.Write("ZENDARO", kNoTimeStakes);
  {
    PtyDoor door(PtyDoor::Mode::kDevice);
    dir.Write("ZENDARO.INI", "COM1 = " + door.SlavePath() + "\r\n");
    dir.Write("PCBOARD.SYS", AnnLeeDropFile());
    ASSERT_TRUE(door.Start(dir.path(), {"PCBOARD.SYS"}, kEnvironment));
    ASSERT_TRUE(Answer(door, Steps(kOpening, kEnrolment, kQuit)));
    ASSERT_EQ(door.WaitExit(kWait), 0) << door.Output();
  }
  ASSERT_EQ(dir.Read("ZENUSERS").size(), 36u);
  {
    PtyDoor door(PtyDoor::Mode::kSocket);
    dir.Write("node2/DOOR32.SYS", Door32("2", "Ann Lee"));
    ASSERT_TRUE(door.Start(dir.path(), {"node2/DOOR32.SYS"}, kEnvironment));
    ASSERT_TRUE(Answer(door, Steps(kOpening, kQuit), "\r\n"));
    EXPECT_EQ(door.WaitExit(kWait), 0) << door.Output();
  }
  {
    PtyDoor door(PtyDoor::Mode::kDevice);
    dir.Write("ZENDARO.INI", "COM1 = " + door.SlavePath() + "\r\n");
    dir.Write("node3/door.sys", DoorSys("ann lee"));
    ASSERT_TRUE(door.Start(dir.path(), {"node3"}, kEnvironment));
    ASSERT_TRUE(Answer(door, Steps(kOpening, kQuit)));
    EXPECT_EQ(door.WaitExit(kWait), 0) << door.Output();
    EXPECT_THAT(door.Output(), HasSubstr("Have a good"));
  }
  const std::string players = dir.Read("ZENUSERS");
  ASSERT_EQ(players.size(), 36u);
  EXPECT_EQ(DecodePlayer(players).firstName, "ANN            ");
  // Three games, all of the one player.
  const std::string log = dir.Read("ZENDARO.LOG");
  std::regex game("ANN Lee played The Dealer for score");
  EXPECT_EQ(
      std::distance(std::sregex_iterator(log.begin(), log.end(), game), std::sregex_iterator()), 3)
      << log;
  EXPECT_EQ(dir.Read("node3/door.sys"), DoorSys("ann lee"));
}

TEST(HostsEndToEnd, ALocalDoor32SysVisitPlaysOnTheTerminal) {
  if (TmuxTerminal::Program().empty()) GTEST_SKIP() << "tmux is not installed (make deps)";
  DoorDirectory dir;
  dir.Write("ZENDARO", kTimeStakes);
  dir.Write("door32.sys", Door32("0"));
  TmuxTerminal term(dir.path());
  ASSERT_TRUE(term.Start(dir.path(), {ZENDARO_BINARY, "door32.sys"}, 80, 25));
  ASSERT_TRUE(term.WaitFor(") to continue?", kWait)) << term.Screen();
  // Every answer typed ahead: each prompt takes one line.
  for (const auto& [prompt, reply] : Steps(kOpening, kEnrolment, kQuit)) {
    term.Type(reply);
    term.Keys({"Enter"});
  }
  ASSERT_TRUE(term.WaitEnded(kWait)) << term.Screen();
  EXPECT_THAT(term.Screen(), HasSubstr("Returning to Harbour ..."));
  EXPECT_THAT(dir.Read("ZENDARO.LOG"), HasSubstr("ANN Lee played The Dealer for score"));
  EXPECT_EQ(dir.Read("door32.sys"), Door32("0"));
}

// A local visit stopped by its host (a helper that sends SIGTERM when the caller's connection
// closes): the game is settled, the drop file handed back and the terminal given back.
TEST(HostsEndToEnd, ALocalVisitStoppedBySigtermSettlesAndGivesTheTerminalBack) {
  if (TmuxTerminal::Program().empty()) GTEST_SKIP() << "tmux is not installed (make deps)";
  DoorDirectory dir;
  dir.Write("ZENDARO", kNoTimeStakes);
  SampleDropFile local;
  local.bytes = AnnLeeDropFile();
  dir.Write("PCBOARD.SYS", local.Connect("Local").Port('0').bytes);
  TmuxTerminal term(dir.path());
  ASSERT_TRUE(term.Start(dir.path(), {ZENDARO_BINARY, "PCBOARD.SYS"}, 80, 25));
  ASSERT_TRUE(term.WaitFor(") to continue?", kWait)) << term.Screen();
  for (const auto& [prompt, reply] : Steps(kOpening, kEnrolment)) {
    term.Type(reply);
    term.Keys({"Enter"});
  }
  ASSERT_TRUE(term.WaitFor("=quit?", kWait)) << term.Screen();
  ASSERT_GT(term.CommandPid(), 0);
  kill(term.CommandPid(), SIGTERM);
  ASSERT_TRUE(term.WaitEnded(kWait)) << term.Screen();
  // Ended the orderly way (SIGTERM's own action would leave no message, log or write-back),
  // with the view gone and the local screen left on the terminal.
  EXPECT_THAT(term.Screen(), HasSubstr("Carrier dropped!"));
  EXPECT_THAT(dir.Read("ZENDARO.LOG"), HasSubstr("ANN Lee played The Dealer for score"));
  EXPECT_EQ(DecodePlayer(dir.Read("ZENUSERS")).balance, 100);
  EXPECT_EQ(dir.Read("PCBOARD.SYS").substr(0, 2), " 0") << "the drop file was not written back";
}

// The caller at the bet prompt of a Score game after one round of 10; the host's signals
// come then. `signals` are sent in turn, each once the door has had `gapSeconds` to end.
struct StopCase {
  const char* name;
  std::vector<int> signals;
  double gapSeconds;
  bool duringTypedBet;
};

TEST(HostsEndToEnd, AHostsStopSignalsSettleTheGameOnceAndHandTheDropFileBack) {
  const StopCase cases[] = {
      {"SIGHUP during a bet", {SIGHUP}, 0, true},
      {"SIGTERM at a prompt", {SIGTERM}, 0, false},
      {"SIGHUP then SIGTERM a second later", {SIGHUP, SIGTERM}, 1.0, false},
      {"SIGHUP and SIGTERM at once", {SIGHUP, SIGTERM}, 0, true},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    DoorDirectory dir;
    PtyDoor door(PtyDoor::Mode::kDevice);
    WriteAnnLeesVisit(dir, kNoTimeStakes, "COM1 = " + door.SlavePath() + "\r\n");
    ASSERT_TRUE(door.Start(dir.path(), {"PCBOARD.SYS"}, kEnvironment));
    ASSERT_TRUE(
        Answer(door, Steps(kOpening, kEnrolment,
                           std::vector<std::pair<std::string, std::string>>{
                               {"=quit? ", "10"}, {"=no? ", ""}, {") to continue? ", ""}})));
    ASSERT_TRUE(door.Expect("=quit? ", kWait)) << door.Output();
    if (c.duringTypedBet) {
      door.Send("2");
      ASSERT_TRUE(door.Expect("2", kWait));
    }
    for (int sig : c.signals) {
      if (door.Running()) kill(door.pid(), sig);
      if (c.gapSeconds > 0) door.WaitExit(c.gapSeconds);
    }
    EXPECT_EQ(door.WaitExit(kWait), 0) << door.Output();
    EXPECT_THAT(door.Output(), Not(HasSubstr("Have a good")));

    // Settled once: one log entry, and the player's balance is what it says.
    const std::string log = dir.Read("ZENDARO.LOG");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m,
                                  std::regex("ANN Lee played The Dealer for score and "
                                             "(won|lost|tied for) \\$?(\\d*)")))
        << log;
    EXPECT_EQ(log.find("played", m.position(0) + m.length(0)), std::string::npos) << log;
    const float amount = m[2].str().empty() ? 0 : std::stof(m[2].str());
    const float expected = m[1] == "won" ? 100 + amount : m[1] == "lost" ? 100 - amount : 100;
    const std::string players = dir.Read("ZENUSERS");
    ASSERT_EQ(players.size(), 36u);
    EXPECT_EQ(DecodePlayer(players).balance, expected) << log;
    EXPECT_EQ(dir.Read("PCBOARD.SYS").substr(0, 2), " 0") << "the drop file was not written back";
  }
}

// A door that cannot start, run in a terminal: the reports stay there when it has ended, and
// standard error names what was wrong.
TEST(HostsEndToEnd, WhatTheSysOpSeesWhenTheDoorCannotStart) {
  if (TmuxTerminal::Program().empty()) GTEST_SKIP() << "tmux is not installed (make deps)";
  struct Case {
    const char* name;
    bool configuration;
    char port;
    std::vector<std::string> shown;
    std::string stderrLine;
  } cases[] = {
      {"no configuration", false, '1', FailureReportLines("File not found", 53, 10040),
       "zendaro: ZENDARO: No such file or directory (failure 53, line 10040)\n"},
      {"Bad Com",
       true,
       '3',
       {"Bad Com (COM3) given!"},
       "zendaro: COM3: no such port: the door's lines are COM1 and COM2 (failure 68, line "
       "10120)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorDirectory dir;
    if (c.configuration) dir.Write("ZENDARO", kNoTimeStakes);
    // No line is the terminal's: the terminal is the SysOp's.
    dir.Write("ZENDARO.INI", "COM1 = /dev/null\r\nCOM2 = /dev/null\r\n");
    dir.Write("PCBOARD.SYS", SampleDropFile().Port(c.port).bytes);
    TmuxTerminal term(dir.path());
    // The door starts once the terminal is up and Enter is typed: it ends at once, and what
    // it writes before the terminal has its size could be lost. The shell stays on after it,
    // so the terminal has taken everything the door wrote once the shell's word shows.
    ASSERT_TRUE(term.Start(dir.path(),
                           {"/bin/sh", "-c",
                            "read go; '" + std::string(ZENDARO_BINARY) +
                                "' PCBOARD.SYS 2>stderr.txt; echo \"door ended: $?\"; read done"},
                           80, 30));
    term.Keys({"Enter"});
    ASSERT_TRUE(term.WaitFor("door ended: 0", kWait)) << term.Screen();
    for (const std::string& line : c.shown) EXPECT_THAT(term.Screen(), HasSubstr(line));
    EXPECT_EQ(dir.Read("stderr.txt"), c.stderrLine);
    EXPECT_EQ(dir.Read("DoorErro.rs!").substr(0, 17),
              c.configuration ? "Zendaro error 68 " : "Zendaro error 53 ");
  }
}

}  // namespace
}  // namespace zendaro::test
