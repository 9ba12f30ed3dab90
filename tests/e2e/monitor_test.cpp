// The SysOp's monitor with the built door: a remote visit over a pseudo-terminal line (the
// door has no terminal of its own, as under a BBS host) and `zendaro --monitor` in a terminal
// the test reads (tmux), or a socket the test holds and never reads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "env/clock.h"
#include "os/monitor_server.h"
#include "os/system_clock.h"
#include "support/door_directory.h"
#include "support/door_wait.h"
#include "support/pty_door.h"
#include "support/run_program.h"
#include "support/sample_drop_file.h"
#include "support/tmux_terminal.h"
#include "wire/monitor_protocol.h"

namespace zendaro::test {
namespace {

const std::string kSettings = "BbsName = Test BBS\r\nSysOpFirstName = Sam\r\n";

// A remote visit of JOHN SMITH (or `first` `last`) on node `node` (PCBOARD.SYS's binary node
// byte) and COM`port`, whose drop
// file is in `dropDir` of the door directory. The test names each visit's line in the shared
// settings.
class RemoteVisit {
 public:
  explicit RemoteVisit(const DoorDirectory& dir, int node = 1, char port = '1',
                       const std::string& dropDir = ".", const std::string& first = "JOHN",
                       const std::string& last = "SMITH")
      : dir_(dir), door_(PtyDoor::Mode::kDevice), node_(std::to_string(node)), port_(port) {
    dir.Write("ZENDARO", "ZENTOP\r\nYes\r\nNo\r\n");
    ::mkdir((dir.path() + "/" + dropDir).c_str(), 0755);
    drop_ = dropDir + "/PCBOARD.SYS";
    dir.Write(drop_, SampleDropFile()
                         .Minutes(30)
                         .Port(port)
                         .Set(111, std::string(1, static_cast<char>(node)))
                         .FirstName(Padded(first, 15))
                         .FullName(Padded(first + " " + last, 25))
                         .bytes);
  }
  // The settings line that puts this visit's port on its pseudo-terminal.
  std::string LineSetting() const {
    return std::string("COM") + port_ + " = " + door_.SlavePath() + "\r\n";
  }
  bool Start() { return door_.Start(dir_.path(), {drop_}, {"PATH=/usr/bin:/bin"}); }
  PtyDoor& door() { return door_; }
  const std::string& node() const { return node_; }
  std::string socket() const { return "monitor/node" + node(); }
  // Polls until the door offers its monitor.
  bool Published() const {
    const double deadline = MonotonicSeconds() + kWait;
    while (!dir_.Exists(socket()))
      if (MonotonicSeconds() > deadline || !door_.Running()) return false;
    return true;
  }
  // Answers the opening screens up to the first question after them.
  bool ToInstructionsQuestion() {
    return door_.Expect(") to continue? ", kWait) && (door_.Send("\r"), true) &&
           door_.Expect(") to continue? ", kWait) && (door_.Send("\r"), true) &&
           door_.Expect("=no? ", kWait);
  }
  // From the instructions question to the first bet of a new player's Score game.
  bool ToFirstBet() {
    door_.Send("\r");
    if (!door_.Expect("=yes? ", kWait)) return false;
    door_.Send("n\r");
    if (!door_.Expect("=S(core)? ", kWait)) return false;
    door_.Send("s\r");
    if (!door_.Expect("=yes? ", kWait)) return false;
    door_.Send("\r");
    if (!door_.Expect("=9? ", kWait)) return false;
    door_.Send("6\r");
    if (!door_.Expect(") to continue? ", kWait)) return false;
    door_.Send("\r");
    if (!door_.Expect("=0? ", kWait)) return false;
    door_.Send("\r");
    return door_.Expect("=quit? ", kWait);
  }

 private:
  const DoorDirectory& dir_;
  PtyDoor door_;
  std::string node_;
  char port_;
  std::string drop_;
};

// Keys as the caller sees them typed, each in the typing colour.
std::string Echoed(const std::string& keys) {
  std::string out;
  for (char c : keys) out += std::string("\x1b[1;35m") + c;
  return out;
}

// `zendaro --monitor NODE` as a SysOp runs it at a shell, which shows what it said last and
// its exit code once it ends.
std::vector<std::string> MonitorAtShell(const std::string& node) {
  return {"/bin/sh", "-c", "\"$0\" --monitor \"$1\"; echo \"[exit $?]\"; read x", ZENDARO_BINARY,
          node};
}

class MonitorEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TmuxTerminal::Program().empty()) GTEST_SKIP() << "tmux is not installed (make deps)";
  }
  // One visit, offering its monitor, at the first question after the opening screens.
  void StartVisit() {
    dir.Write("ZENDARO.INI", kSettings + visit.LineSetting());
    ASSERT_TRUE(visit.Start());
    ASSERT_TRUE(visit.Published()) << visit.door().Output();
    ASSERT_TRUE(visit.ToInstructionsQuestion()) << visit.door().Output();
  }
  // The visit started, `keys` echoes timed with no monitor (`alone`, slowest first), then a
  // bare monitor attached to the node's socket: its descriptor in `fd`.
  void TimeAloneThenAttach(int keys, std::vector<double>* alone, int* fd);

  DoorDirectory dir;
  RemoteVisit visit{dir};
};

// On 80x24, the usual default, the monitor shows all but the top row of the caller's area:
// the status rows are the terminal's last two, and no warning.
TEST_F(MonitorEndToEnd, AnEightyByTwentyFourMonitorShowsTheStatusRows) {
  ASSERT_NO_FATAL_FAILURE(StartVisit());
  TmuxTerminal monitor(dir.path());
  ASSERT_TRUE(monitor.Start(dir.path(), {ZENDARO_BINARY, "--monitor", visit.node()}, 80, 24));
  ASSERT_TRUE(monitor.WaitFor("JOHN Smith - Baud: 2400", kWait)) << monitor.Screen();
  std::vector<std::string> rows;
  const std::string screen = monitor.Screen();
  for (size_t at = 0; at <= screen.size();) {
    const size_t end = std::min(screen.find('\n', at), screen.size());
    rows.push_back(screen.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_GE(rows.size(), 24u) << screen;
  EXPECT_NE(rows[22].find("(F3)=Help?"), std::string::npos) << screen;
  EXPECT_NE(rows[23].find("JOHN Smith - Baud: 2400"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("needs 80x"), std::string::npos) << screen;
  visit.door().HangUp();
  EXPECT_EQ(visit.door().WaitExit(kWait), 0);
}

TEST_F(MonitorEndToEnd, MonitorShowsTheVisitAndItsKeysWorkAsLocalOnes) {
  ASSERT_NO_FATAL_FAILURE(StartVisit());

  TmuxTerminal monitor(dir.path());
  ASSERT_TRUE(monitor.Start(dir.path(), MonitorAtShell(visit.node()), 80, 26));
  // The session area and the status line, and the detach key under them.
  ASSERT_TRUE(monitor.WaitFor("(F3)=Help?", kWait)) << monitor.Screen();
  EXPECT_TRUE(monitor.WaitFor("JOHN Smith - Baud: 2400", kWait)) << monitor.Screen();
  EXPECT_TRUE(monitor.WaitFor("instructions", kWait)) << monitor.Screen();
  EXPECT_TRUE(monitor.WaitFor("Node " + visit.node() + ": JOHN Smith    Ctrl-] detaches", kWait))
      << monitor.Screen();

  monitor.Keys({"F1"});
  EXPECT_TRUE(monitor.WaitFor("Temp time remaining: 31 min.", kWait)) << monitor.Screen();

  // F6 would run the shell where nobody is: refused at the monitor, nothing on the line.
  monitor.Keys({"F6"});
  EXPECT_TRUE(monitor.WaitFor(MonitorServer::kShellRefused, kWait)) << monitor.Screen();

  monitor.Keys({"F10"});
  ASSERT_TRUE(visit.door().Expect("SysOp chat active at ", kWait)) << visit.door().Output();
  ASSERT_TRUE(visit.door().Expect("Hello, JOHN. ", kWait)) << visit.door().Output();
  EXPECT_TRUE(monitor.WaitFor("Ctrl-] detaches", kWait)) << "the next key brings the hint back";
  monitor.Type("Hi from Sam");
  EXPECT_TRUE(visit.door().Expect(Echoed("Hi from Sam"), kWait)) << visit.door().Output();
  visit.door().Send("hello sysop");
  EXPECT_TRUE(monitor.WaitFor("hello sysop", kWait)) << monitor.Screen();
  monitor.Keys({"Escape"});
  ASSERT_TRUE(visit.door().Expect("SysOp chat ended at ", kWait)) << visit.door().Output();
  EXPECT_THAT(visit.door().Output(), testing::Not(testing::HasSubstr("has dropped to")))
      << "the shell never starts for a monitor";

  ASSERT_TRUE(visit.ToFirstBet()) << visit.door().Output();
  monitor.Keys({"F7"});
  ASSERT_TRUE(visit.door().Expect("Sam\x1b[1;37m has returned you back to ", kWait))
      << visit.door().Output();
  EXPECT_EQ(visit.door().WaitExit(kWait), 0);
  EXPECT_THAT(dir.Read("ZENDARO.LOG"), testing::HasSubstr("JOHN Smith played The Dealer for score"))
      << "the game is settled and logged";
  EXPECT_EQ(dir.Read("ZENUSERS").substr(0, 4), "JOHN");
  EXPECT_FALSE(dir.Exists(visit.socket())) << "the socket goes with the visit";
  EXPECT_TRUE(monitor.WaitFor("The visit on node " + visit.node() + " has ended.\n[exit 0]", kWait))
      << monitor.Screen();
  EXPECT_NE(monitor.Screen().find("Sam has returned you back to Test BBS ..."), std::string::npos)
      << "the monitor keeps the visit's last screen: " << monitor.Screen();
}

TEST_F(MonitorEndToEnd, DetachingOrKillingTheMonitorLeavesTheVisitRunning) {
  ASSERT_NO_FATAL_FAILURE(StartVisit());

  TmuxTerminal first(dir.path());
  ASSERT_TRUE(first.Start(dir.path(), MonitorAtShell(visit.node()), 80, 26));
  ASSERT_TRUE(first.WaitFor("(F3)=Help?", kWait)) << first.Screen();
  first.Keys({"C-]"});
  EXPECT_TRUE(
      first.WaitFor("Detached from node " + visit.node() + "; the visit goes on.\n[exit 0]", kWait))
      << first.Screen();

  // Killed outright, or its terminal closed, while the screen changes under it: each time the
  // next monitor can attach, so the door let the last one go.
  for (bool closeTerminal : {false, true, false}) {
    TmuxTerminal monitor(dir.path());
    ASSERT_TRUE(monitor.Start(dir.path(), {ZENDARO_BINARY, "--monitor", visit.node()}, 80, 26));
    ASSERT_TRUE(monitor.WaitFor("(F3)=Help?", kWait)) << monitor.Screen();
    visit.door().Send("abc\b\b\b");
    if (closeTerminal) {
      monitor.Close();
    } else {
      ::kill(monitor.CommandPid(), SIGKILL);
      EXPECT_TRUE(monitor.WaitEnded(kWait));
    }
  }
  TmuxTerminal last(dir.path());
  ASSERT_TRUE(last.Start(dir.path(), {ZENDARO_BINARY, "--monitor", visit.node()}, 80, 26));
  EXPECT_TRUE(last.WaitFor("(F3)=Help?", kWait)) << last.Screen();
  visit.door().Send("y");
  EXPECT_TRUE(visit.door().Expect("y", kWait)) << "the caller's echo goes on";
  ASSERT_TRUE(dir.Exists(visit.socket()));
  visit.door().HangUp();
  EXPECT_EQ(visit.door().WaitExit(kWait), 0);
  EXPECT_FALSE(dir.Exists(visit.socket()));
}

TEST_F(MonitorEndToEnd, AnotherUserIsTurnedAway) {
  if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "needs root and setpriv to run the monitor as another user";
  ASSERT_NO_FATAL_FAILURE(StartVisit());
  auto asNobody = [&] {
    return RunProgram(dir.path(),
                      {"--reuid=65534", "--regid=65534", "--clear-groups", ZENDARO_BINARY,
                       "--monitor", visit.node()},
                      {"PATH=/usr/bin:/bin"}, "/usr/bin/setpriv");
  };
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ProgramResult r = asNobody();
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_THAT(r.err, testing::StartsWith("zendaro: " + dir.path() +
                                         "/monitor: Permission denied (the door makes it"));

  // With the directory opened up by hand, the door's own check still turns it away.
  ASSERT_EQ(::chmod((dir.path() + "/monitor").c_str(), 0711), 0);
  ASSERT_EQ(::chmod((dir.path() + "/" + visit.socket()).c_str(), 0666), 0);
  r = asNobody();
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            "Node 1 refuses this monitor: only the door's own user and root may watch it.\n");

  visit.door().Send("y");
  EXPECT_TRUE(visit.door().Expect(Echoed("y"), kWait)) << "the visit goes on";
  visit.door().HangUp();
  EXPECT_EQ(visit.door().WaitExit(kWait), 0);
}

// How long each of `keys` takes to come back to the caller, slowest first.
// A monitor of the test's own, attached to the node's socket at `path` by hand: its
// descriptor, or -1.
int AttachBareMonitor(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  const std::string attach = EncodeFrame(FrameType::kAttach);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::write(fd, attach.data(), attach.size()) != ssize_t(attach.size())) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

std::vector<double> EchoTimes(PtyDoor& door, int keys) {
  std::vector<double> times;
  for (int i = 0; i < keys; ++i) {
    const std::string key = i % 2 == 0 ? "x" : "\b";
    const double start = MonotonicSeconds();
    door.Send(key);
    if (!door.Expect(i % 2 == 0 ? "x" : "\b \b", kWait)) break;
    times.push_back(MonotonicSeconds() - start);
  }
  std::sort(times.rbegin(), times.rend());
  return times;
}

void MonitorEndToEnd::TimeAloneThenAttach(int keys, std::vector<double>* alone, int* fd) {
  ASSERT_NO_FATAL_FAILURE(StartVisit());
  *alone = EchoTimes(visit.door(), keys);
  ASSERT_EQ(alone->size(), size_t(keys)) << visit.door().Output();
  *fd = AttachBareMonitor(dir.path() + "/" + visit.socket());
  ASSERT_GE(*fd, 0);
}

TEST_F(MonitorEndToEnd, MonitorThatStopsReadingLeavesTheEchoAsFast) {
  constexpr int kKeys = 200;
  std::vector<double> alone;
  int fd = -1;
  // Attached, then never read again: what the door has for it piles up nowhere.
  ASSERT_NO_FATAL_FAILURE(TimeAloneThenAttach(kKeys, &alone, &fd));
  std::vector<double> stuck = EchoTimes(visit.door(), 4 * kKeys);
  ASSERT_EQ(stuck.size(), size_t(4 * kKeys)) << visit.door().Output();
  int queued = 0;
  ASSERT_EQ(::ioctl(fd, FIONREAD, &queued), 0);

  const double medianAlone = alone[alone.size() / 2], medianStuck = stuck[stuck.size() / 2];
  std::printf(
      "echo alone: median %.2f ms, slowest %.2f ms; with a stuck monitor: median %.2f "
      "ms, slowest %.2f ms; %d bytes waiting in its socket\n",
      medianAlone * 1e3, alone[0] * 1e3, medianStuck * 1e3, stuck[0] * 1e3, queued);
  EXPECT_LT(medianStuck, medianAlone * 3 + 0.005);
  EXPECT_LT(stuck[0], 0.5) << "no echo waited for the monitor";
  EXPECT_GT(queued, 0) << "the monitor was sent screens";
  ::close(fd);
  visit.door().HangUp();
  EXPECT_EQ(visit.door().WaitExit(kWait), 0);
}

TEST_F(MonitorEndToEnd, MonitorThatFloodsKeysLeavesTheEchoAsFast) {
  constexpr int kKeys = 200;
  std::vector<double> alone;
  int fd = -1;
  // Attached, then sending key frames as fast as its socket takes them: keys no keyboard
  // has (a NUL alone), so that only the door's reading of them is measured.
  ASSERT_NO_FATAL_FAILURE(TimeAloneThenAttach(kKeys, &alone, &fd));
  std::string flood;
  while (flood.size() < 64 * 1024) flood += EncodeFrame(FrameType::kKey, std::string(1, '\0'));
  std::atomic<bool> stop = false;
  std::atomic<size_t> sent = 0;
  std::thread monitor([&] {
    size_t at = 0;                                 // the stream stays whole frames
    const double until = MonotonicSeconds() + 60;  // a safety bound only
    while (!stop && MonotonicSeconds() < until) {
      const ssize_t n =
          ::send(fd, flood.data() + at, flood.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        at = (at + static_cast<size_t>(n)) % flood.size();
        sent += static_cast<size_t>(n);
      } else if (errno == EAGAIN) {
        pollfd p = {fd, POLLOUT, 0};
        ::poll(&p, 1, 10);
      } else {
        break;
      }
    }
  });
  std::vector<double> flooded = EchoTimes(visit.door(), kKeys);
  stop = true;
  monitor.join();
  ASSERT_EQ(flooded.size(), size_t(kKeys)) << visit.door().Output();

  const double medianAlone = alone[alone.size() / 2], medianFlooded = flooded[flooded.size() / 2];
  std::printf(
      "echo alone: median %.2f ms, slowest %.2f ms; with a flooding monitor: median %.2f ms, "
      "slowest %.2f ms; %zu bytes of keys sent meanwhile\n",
      medianAlone * 1e3, alone[0] * 1e3, medianFlooded * 1e3, flooded[0] * 1e3, sent.load());
  EXPECT_LT(medianFlooded, medianAlone * 3 + 0.005);
  EXPECT_LT(flooded[0], 0.5) << "no echo waited for the monitor";
  ::close(fd);
  visit.door().HangUp();
  EXPECT_EQ(visit.door().WaitExit(kWait), 0);
}

TEST_F(MonitorEndToEnd, ListsTheRunningNodesWithTheirCallers) {
  RemoteVisit& john = visit;
  RemoteVisit mary(dir, 7, '2', "node7", "MARY", "JONES");
  dir.Write("ZENDARO.INI", kSettings + john.LineSetting() + mary.LineSetting());
  ASSERT_TRUE(john.Start());
  ASSERT_TRUE(mary.Start());
  ASSERT_TRUE(john.Published()) << john.door().Output();
  ASSERT_TRUE(mary.Published()) << mary.door().Output();
  // A node that died without removing its socket is no running node.
  {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, (dir.path() + "/monitor/node999999").c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
  }

  ProgramResult r = RunProgram(dir.path(), {"--monitor"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.rfind("Node     On for  Caller\n", 0), 0u) << r.out;
  for (RemoteVisit* v : {&john, &mary}) {
    const std::string name = v == &john ? "JOHN Smith" : "MARY Jones";
    char line[64];
    std::snprintf(line, sizeof line, "\n%4s    0:00:", v->node().c_str());
    size_t at = r.out.find(line);
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(at + std::strlen(line) + 4, name.size() + 1), name + "\n") << r.out;
  }
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3) << r.out;
  // The listing took the dead node's socket away; the live ones stay.
  EXPECT_FALSE(dir.Exists("monitor/node999999"));
  EXPECT_TRUE(dir.Exists("monitor/node" + john.node()));
  EXPECT_TRUE(dir.Exists("monitor/node" + mary.node()));
  john.door().HangUp();
  mary.door().HangUp();
  EXPECT_EQ(john.door().WaitExit(kWait), 0);
  EXPECT_EQ(mary.door().WaitExit(kWait), 0);
}

}  // namespace
}  // namespace zendaro::test
