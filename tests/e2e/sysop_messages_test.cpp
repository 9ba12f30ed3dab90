// The SysOp's mistakes with the built door, each shown where the SysOp looks: the terminal the
// door was run on (tmux), standard error as a host logs it (a file), and the exit code.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "env/clock.h"
#include "formats/player_record.h"
#include "support/door_directory.h"
#include "support/door_wait.h"
#include "support/failure_report.h"
#include "support/pty_door.h"
#include "support/run_program.h"
#include "support/sample_drop_file.h"
#include "support/tmux_terminal.h"
#include "wire/monitor_protocol.h"

namespace zendaro::test {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

const std::vector<std::string> kEnvironment = {"PATH=/usr/bin:/bin"};
const char* const kConfiguration = "none\r\nno\r\nno\r\n";
const fs::path kSamples = fs::path(ZENDARO_SOURCE_DIR) / "sample";

std::string SampleFile(const char* name) {
  DoorDirectory reader;
  fs::copy_file(kSamples / name, fs::path(reader.path()) / name);
  return reader.Read(name);
}

std::vector<std::string> SplitRows(const std::string& screen) {
  std::vector<std::string> rows;
  size_t start = 0;
  for (size_t end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1)
    rows.push_back(screen.substr(start, end - start));
  if (start < screen.size()) rows.push_back(screen.substr(start));
  return rows;
}

// Runs the door in a terminal as a SysOp trying it by hand would, standard error on that
// terminal too; returns the screen once the door has ended.
std::string RunOnTerminal(const DoorDirectory& dir, const std::string& workDir,
                          const std::vector<std::string>& args) {
  TmuxTerminal term(dir.path());
  std::string command = "read go; '" + std::string(ZENDARO_BINARY) + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  // The door starts once the terminal is up and Enter is typed: it ends at once, and what it
  // writes before the terminal has its size could be lost. The shell stays on after it, so
  // the terminal has taken everything the door wrote once the shell's word shows.
  command += "; echo \"door ended: $?\"; read done";
  if (!term.Start(workDir, {"/bin/sh", "-c", command}, 80, 30)) return "(tmux did not start)";
  term.Keys({"Enter"});
  if (!term.WaitFor("door ended: 0", kWait)) return "(not ended with 0) " + term.Screen();
  // A line longer than the terminal is wide goes on in the next row: joined again.
  std::string joined;
  for (const std::string& row : SplitRows(term.Screen()))
    joined += row + (row.size() == 80 ? "" : "\n");
  return joined;
}

// The early mistakes with the sample settings (COM1 = stdio, COM2 left at stdio): before the
// drop file has named a caller nobody is served, so the report and its standard-error line
// stay on the terminal after the door has ended.
TEST(SysOpMessagesEndToEnd, EarlyMistakesStayOnTheTerminal) {
  if (TmuxTerminal::Program().empty()) GTEST_SKIP() << "tmux is not installed (make deps)";
  struct Case {
    const char* name;
    const char* ini;  // nullptr: the sample's
    bool configuration;
    std::string dropFile;  // the argument
    char port;             // of the PCBOARD.SYS written
    bool elsewhere;        // run from another directory than the door directory
    std::vector<std::string> shown;
  } cases[] = {
      {"run from the wrong directory",
       nullptr,
       true,
       "PCBOARD.SYS",
       '1',
       true,
       {"File not found", "Tell the SysOp: Zendaro error.", "Number 53 occurred, line 10040.",
        "zendaro: ZENDARO: No such file or directory (failure 53, line 10040)"}},
      {"a wrong drop-file path",
       nullptr,
       true,
       "NOSUCH.SYS",
       '1',
       false,
       {"File not found", "Number 53 occurred, line 10040.",
        "zendaro: NOSUCH.SYS: No such file or directory (failure 53, line 10040)"}},
      {"Bad Com beside a stdio COM2",
       "COM1 = /dev/null\r\n",
       true,
       "PCBOARD.SYS",
       '3',
       false,
       {"Bad Com (COM3) given!",
        "zendaro: COM3: no such port: the door's lines are COM1 and COM2 (failure 68, line"}},
      {"a blank port field",
       "COM1 = /dev/null\r\n",
       true,
       "PCBOARD.SYS",
       ' ',
       false,
       {"Bad Com (none) given!", "zendaro: PCBOARD.SYS: the port field is blank"}},
      {"no ZENDARO, COM1 a device",
       "COM1 = /dev/null\r\n",
       false,
       "PCBOARD.SYS",
       '1',
       false,
       {"Number 53 occurred, line 10040.",
        "zendaro: ZENDARO: No such file or directory (failure 53, line 10040)"}},
      {"a typo in the settings and no drop file",
       "COMl = /dev/null\r\n",
       true,
       "PCBOARD.SYS",
       '\0',
       false,
       {"zendaro: ZENDARO.INI line 1: unknown setting \"COMl\", ignored",
        "zendaro: PCBOARD.SYS: No such file or directory (failure 53, line 10040)"}},
      {"a drop file without a caller's name",
       nullptr,
       true,
       "PCBOARD.SYS",
       'N',
       false,
       {"Number 62 occurred, line 10040.",
        "zendaro: PCBOARD.SYS: no caller name in it (failure 62, line 10040)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorDirectory dir;
    if (c.configuration) dir.Write("ZENDARO", kConfiguration);
    dir.Write("ZENDARO.INI", c.ini ? std::string(c.ini) : SampleFile("ZENDARO.INI"));
    if (c.port == 'N') {
      dir.Write("PCBOARD.SYS",
                SampleDropFile().FirstName(Padded("", 15)).FullName(Padded("", 25)).bytes);
    } else if (c.port != '\0') {
      dir.Write("PCBOARD.SYS", SampleDropFile().Port(c.port).bytes);
    }
    dir.Write("elsewhere/.keep", "");
    const std::string workDir = c.elsewhere ? dir.path() + "/elsewhere" : dir.path();
    const std::string path = c.elsewhere ? dir.path() + "/" + c.dropFile : c.dropFile;
    const std::string screen = RunOnTerminal(dir, workDir, {path});
    for (const std::string& line : c.shown) EXPECT_THAT(screen, HasSubstr(line)) << screen;
  }
}

// The caller past the opening screens asks for the instructions, which are missing: the
// failure is reported to the caller and the door ends as a visit does.
void AskForTheMissingInstructions(PtyDoor& door) {
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(door.Expect(") to continue? ", kWait)) << door.Output();
    door.Send("\r");
  }
  ASSERT_TRUE(door.Expect("=no? ", kWait)) << door.Output();
  door.Send("y\r");
  EXPECT_TRUE(door.Expect("Number 53 occurred, line 10420.", kWait)) << door.Output();
  EXPECT_EQ(door.WaitExit(kWait), 0);
}

// Standard error as a host keeps it (a file) while the caller is on a line of its own: the
// settings file's mistakes, each by file, line number and key, and a failure reported to the
// caller, given there too with its number and location.
TEST(SysOpMessagesEndToEnd, StandardErrorNamesSettingsMistakesAndEveryFailure) {
  DoorDirectory dir;
  PtyDoor door(PtyDoor::Mode::kDevice);
  // No ZENDARO.INS: asking for the instructions fails.
  WriteAnnLeesVisit(dir, kConfiguration,
                    "COM1 = " + door.SlavePath() +
                        "\r\nTelnet = maybe\r\nBbsName Harbour\r\nSysOpFristName = Sam\r\n");
  door.SetStandardError(dir.path() + "/stderr.txt");
  ASSERT_TRUE(door.Start(dir.path(), {"PCBOARD.SYS"}, kEnvironment));
  ASSERT_NO_FATAL_FAILURE(AskForTheMissingInstructions(door));
  EXPECT_EQ(dir.Read("stderr.txt"),
            "zendaro: ZENDARO.INI line 2: Telnet \"maybe\" is not one of auto, yes or no, "
            "ignored\n"
            "zendaro: ZENDARO.INI line 3: not \"Key = Value\", ignored: \"BbsName Harbour\"\n"
            "zendaro: ZENDARO.INI line 4: unknown setting \"SysOpFristName\", ignored\n"
            "zendaro: ZENDARO.INS: No such file or directory (failure 53, line 10420)\n");
  EXPECT_THAT(dir.Read("DoorErro.rs!"), StartsWith("Zendaro error 53 on line 10420 at "));
}

// With standard error the caller's own line (a host that hands the connection over as all
// three standard streams), the SysOp's line stays off the caller's screen.
TEST(SysOpMessagesEndToEnd, StandardErrorThatIsTheCallersLineGetsNothing) {
  DoorDirectory dir;
  PtyDoor door(PtyDoor::Mode::kStdio);
  WriteAnnLeesVisit(dir, kConfiguration, "COM1 = stdio\r\nTelnet = maybe\r\n");  // no ZENDARO.INS
  ASSERT_TRUE(door.Start(dir.path(),
                         {"-c", "exec '" + std::string(ZENDARO_BINARY) + "' PCBOARD.SYS 2>&1"},
                         kEnvironment, "/bin/sh"));
  ASSERT_NO_FATAL_FAILURE(AskForTheMissingInstructions(door));
  EXPECT_THAT(door.Output(), Not(HasSubstr("zendaro:"))) << door.Output();
  EXPECT_THAT(dir.Read("DoorErro.rs!"), StartsWith("Zendaro error 53 on line 10420 at "));
}

// The guide's own set-up done as root, the door run as the BBS's user: the caller hears at
// once, before any game, the SysOp reads which directory and which user on standard error,
// and the drop file still goes back to the host.
TEST(SysOpMessagesEndToEnd, ADoorDirectoryTheDoorCannotWriteIsSaidBeforeAnyGame) {
  const bool root = ::geteuid() == 0;
  if (root && ::access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "needs setpriv to run the door as another user";
  DoorDirectory dir;
  PtyDoor door(PtyDoor::Mode::kDevice);
  WriteAnnLeesVisit(dir, kConfiguration, "COM1 = " + door.SlavePath() + "\r\n");
  dir.Write("ZENDARO.INS", "How to play.\r\n");
  // Beside the door directory: the test's own user may not write in it either.
  const std::string stderrPath = dir.path() + ".stderr";
  door.SetStandardError(stderrPath);
  // The host's drop file stays the host user's to write; everything else is root's.
  ASSERT_EQ(::chmod((dir.path() + "/PCBOARD.SYS").c_str(), 0666), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  if (root) {
    ASSERT_EQ(::chmod(door.SlavePath().c_str(), 0666), 0);
  }
  bool started = root ? door.Start(dir.path(),
                                   {"--reuid=65534", "--regid=65534", "--clear-groups",
                                    ZENDARO_BINARY, "PCBOARD.SYS"},
                                   kEnvironment, "/usr/bin/setpriv")
                      : door.Start(dir.path(), {"PCBOARD.SYS"}, kEnvironment);
  ASSERT_TRUE(started);
  for (const std::string& line : FailureReportLines("Permission denied", 70, 10040))
    EXPECT_TRUE(door.Expect(line + "\r\n", kWait)) << door.Output();
  EXPECT_EQ(door.WaitExit(kWait), 0);
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_THAT(door.Output(), Not(HasSubstr("to continue?"))) << "no opening screen";
  std::ifstream in(stderrPath);
  const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(stderrPath);
  char whole[PATH_MAX];
  ASSERT_NE(::realpath(dir.path().c_str(), whole), nullptr);
  EXPECT_THAT(err,
              StartsWith("zendaro: " + std::string(whole) +
                         ": Permission denied: the door runs as user " + (root ? "nobody" : "")))
      << err;
  EXPECT_THAT(err, HasSubstr(", who cannot make files in it (failure 70, line 10040)\n"));
  // The error log could not take the line: standard error has it instead.
  EXPECT_THAT(err, HasSubstr("zendaro: DoorErro.rs!: Permission denied: not logged there: "
                             "Zendaro error 70 on line 10040 at "));
  EXPECT_FALSE(dir.Exists("DoorErro.rs!"));
  EXPECT_FALSE(dir.Exists("ZENUSERS"));
  EXPECT_NE(dir.Read("PCBOARD.SYS"), AnnLeeDropFile()) << "written back for the host";
}

// Words starting with '-' are options, never drop files; after "--" they are the host's.
TEST(SysOpMessagesEndToEnd, ADropFileStartingWithADashFollowsTheDoubleDash) {
  DoorDirectory dir;
  dir.Write("ZENDARO", kConfiguration);
  dir.Write("-drop.sys", SampleDropFile().Connect("Local").bytes);
  ProgramResult refused = RunProgram(dir.path(), {"-drop.sys"});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_THAT(refused.err, StartsWith("zendaro: unknown option -drop.sys\nusage:"));
  EXPECT_FALSE(dir.Exists("DoorErro.rs!"));

  // Taken as the drop file: a local visit, which needs a terminal.
  ProgramResult taken = RunProgram(dir.path(), {"--", "-drop.sys"});
  EXPECT_EQ(taken.exitCode, 0);
  EXPECT_EQ(taken.err, "zendaro: a local visit needs a terminal\n");
  ProgramResult missing = RunProgram(dir.path(), {"--", "-missing.sys", "/N"});
  EXPECT_EQ(missing.exitCode, 0);
  EXPECT_EQ(missing.err,
            "zendaro: -missing.sys: No such file or directory (failure 53, line 10040)\n");
}

// --monitor says where it looked when there is nothing to list or watch there.
TEST(SysOpMessagesEndToEnd, MonitorSaysWhichDirectoryItLookedIn) {
  DoorDirectory dir;
  char whole[PATH_MAX];
  ASSERT_NE(::realpath(dir.path().c_str(), whole), nullptr);
  const std::string monitorDir = std::string(whole) + "/monitor";
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--monitor"}, {"--monitor", "7"}}) {
    ProgramResult r = RunProgram(dir.path(), args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, StartsWith("zendaro: " + monitorDir +
                                  ": No such file or directory (the door makes it in the door "
                                  "directory"));
  }
  ASSERT_EQ(::mkdir(monitorDir.c_str(), 0700), 0);
  ProgramResult none = RunProgram(dir.path(), {"--monitor"});
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_EQ(none.out, "No nodes are running.\n");
  ProgramResult gone = RunProgram(dir.path(), {"--monitor", "7"});
  EXPECT_EQ(gone.exitCode, 1);
  EXPECT_EQ(gone.err, "Node 7 cannot be reached: No such file or directory.\n");

  // A listing the SysOp's user may not read says so.
  if (::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) == 0) {
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ProgramResult r = RunProgram(
        dir.path(),
        {"--reuid=65534", "--regid=65534", "--clear-groups", ZENDARO_BINARY, "--monitor"},
        kEnvironment, "/usr/bin/setpriv");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, StartsWith("zendaro: " + monitorDir + ": Permission denied ("));
  }
}

// Several nodes by hand: each node's drop file written by the sample script, DOOR.SYS among
// them; the monitor lists each node; a second visit started on a node that is running says
// so on standard error and goes on.
TEST(SysOpMessagesEndToEnd, SeveralNodesByHand) {
  DoorDirectory dir;
  dir.Write("ZENDARO", kConfiguration);
  dir.Write("ZENDARO.INS", "How to play.\r\n");
  PtyDoor first(PtyDoor::Mode::kDevice), second(PtyDoor::Mode::kDevice),
      again(PtyDoor::Mode::kDevice);
  dir.Write("ZENDARO.INI",
            "COM1 = " + first.SlavePath() + "\r\nCOM2 = " + second.SlavePath() + "\r\n");
  const std::string script = (kSamples / "make-drop-file.sh").string();
  for (const char* node : {"node2", "node3"})
    ASSERT_EQ(::mkdir((dir.path() + "/" + node).c_str(), 0755), 0);
  auto makeDropFile = [&](const std::string& args) {
    return RunProgram(dir.path(), {"-c", "sh '" + script + "' " + args}, kEnvironment, "/bin/sh")
        .exitCode;
  };
  ASSERT_EQ(makeDropFile("--node 2 --remote 2400 1 node2/DOOR.SYS ann lee"), 0);
  ASSERT_EQ(makeDropFile("--node 3 --remote 2400 2 node3/door.sys bob ray"), 0);
  ASSERT_TRUE(first.Start(dir.path(), {"node2/", "/N"}, kEnvironment));
  ASSERT_TRUE(second.Start(dir.path(), {"node3/DOOR.SYS", "/N"}, kEnvironment));
  ASSERT_TRUE(first.Expect(") to continue? ", kWait)) << first.Output();
  ASSERT_TRUE(second.Expect(") to continue? ", kWait)) << second.Output();
  ProgramResult listing = RunProgram(dir.path(), {"--monitor"});
  EXPECT_EQ(listing.exitCode, 0);
  EXPECT_THAT(listing.out, testing::MatchesRegex("Node     On for  Caller\n"
                                                 "   2 +[0-9:]+  ANN Lee\n"
                                                 "   3 +[0-9:]+  BOB Ray\n"));

  // Node 2 again, on the second line's settings: the host's node numbers are wrong.
  dir.Write("ZENDARO.INI", "COM1 = " + again.SlavePath() + "\r\n");
  again.SetStandardError(dir.path() + "/again.stderr");
  ASSERT_TRUE(again.Start(dir.path(), {"node2/DOOR.SYS", "/N"}, kEnvironment));
  EXPECT_TRUE(again.Expect(") to continue? ", kWait)) << "the visit goes on";
  again.HangUp();
  EXPECT_EQ(again.WaitExit(kWait), 0);
  EXPECT_EQ(dir.Read("again.stderr"),
            "zendaro: node 2: another visit is running on this node (process " +
                std::to_string(first.pid()) + "); this one goes on without a monitor\n");
  EXPECT_TRUE(dir.Exists("monitor/node2")) << "the first visit keeps its monitor";
  first.HangUp();
  second.HangUp();
  EXPECT_EQ(first.WaitExit(kWait), 0);
  EXPECT_EQ(second.WaitExit(kWait), 0);
}

// What another process sends the monitor (a caller's name, a node's refusal) reaches the
// SysOp's terminal with its control bytes as spaces: a node of the test's own making sends
// escape sequences, a bell and a backspace in both.
TEST(SysOpMessagesEndToEnd, TheMonitorShowsOtherProcessesTextWithoutControlBytes) {
  DoorDirectory dir;
  ASSERT_EQ(::mkdir((dir.path() + "/monitor").c_str(), 0700), 0);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, (dir.path() + "/monitor/node5").c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  NodeHello hello;
  hello.node = 5;
  hello.caller = "ANN\x1b]0;owned\x07 \x1b[2JLee\b";
  const std::vector<std::string> answers = {
      EncodeFrame(FrameType::kHello, EncodeHello(hello)),
      EncodeFrame(FrameType::kMessage, "Go away\x1b[31m\r\n\x1b[?1049h"),
  };
  std::thread node([&] {
    for (const std::string& frame : answers) {
      // Bounded: a monitor that never connects leaves the thread to end on its own.
      pollfd waiting = {listener, POLLIN, 0};
      if (::poll(&waiting, 1, static_cast<int>(kWait * 1000)) != 1) return;
      const int fd = ::accept(listener, nullptr, nullptr);
      if (fd < 0) return;
      ssize_t sent = ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
      (void)sent;
      char drain[256];
      while (::recv(fd, drain, sizeof drain, 0) > 0) {
      }
      ::close(fd);
    }
  });
  ProgramResult listing = RunProgram(dir.path(), {"--monitor"});
  ProgramResult refused = RunProgram(dir.path(), {"--monitor", "5"});
  node.join();
  ::close(listener);
  EXPECT_EQ(listing.exitCode, 0) << listing.err;
  EXPECT_THAT(listing.out, StartsWith("Node     On for  Caller\n   5 "));
  EXPECT_THAT(listing.out, testing::EndsWith("  ANN ]0;owned   [2JLee \n"));
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "Go away [31m   [?1049h\n");
}

// A season reset typed at a terminal asks first; from a script it does not.
TEST(SysOpMessagesEndToEnd, AResetAtATerminalAsksFirst) {
  if (TmuxTerminal::Program().empty()) GTEST_SKIP() << "tmux is not installed (make deps)";
  for (const char* answer : {"no", "yes"}) {
    SCOPED_TRACE(answer);
    DoorDirectory dir;
    const std::string stored = EncodePlayer({"ANN", "Lee", 40, "5", "y"});
    dir.Write("ZENUSERS", stored);
    TmuxTerminal term(dir.path());
    ASSERT_TRUE(term.Start(dir.path(), {ZENDARO_BINARY, "--players", "reset", "100"}, 80, 24));
    ASSERT_TRUE(
        term.WaitFor("Set the balance of all 1 player in ZENUSERS to 100? Type yes to "
                     "go on:",
                     kWait))
        << term.Screen();
    term.Type(answer);
    term.Keys({"Enter"});
    const bool yes = std::string(answer) == "yes";
    EXPECT_TRUE(term.WaitFor(
        yes ? "Set the balance of 1 player in ZENUSERS to 100" : "zendaro: nothing changed", kWait))
        << term.Screen();
    ASSERT_TRUE(term.WaitEnded(kWait)) << term.Screen();
    if (yes) {
      EXPECT_NE(dir.Read("ZENUSERS"), stored);
    } else {
      EXPECT_EQ(dir.Read("ZENUSERS"), stored);
    }
  }
  DoorDirectory dir;
  dir.Write("ZENUSERS", EncodePlayer({"ANN", "Lee", 40, "5", "y"}));
  ProgramResult scripted = RunProgram(dir.path(), {"--players", "reset", "100"});
  EXPECT_EQ(scripted.exitCode, 0);
  EXPECT_EQ(scripted.out, "Set the balance of 1 player in ZENUSERS to 100\n");
}

}  // namespace
}  // namespace zendaro::test
