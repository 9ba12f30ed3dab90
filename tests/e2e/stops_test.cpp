// Every way a visit can be stopped from outside, tried on the built door at every kind of
// moment and on every kind of line: the host's signals (one at a time, and the host's own
// escalation of SIGHUP, SIGTERM and at last SIGKILL) and the caller hanging up. Each must end
// the visit the orderly way: exit code 0, the drop file handed back, a game in progress
// settled exactly once and none made up, no failure logged.
//
// `make test` runs the table with the host's escalation one second apart; `make stress`
// (ZENDARO_STRESS=1) with the five seconds hosts use.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <cstdlib>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "env/clock.h"
#include "formats/player_record.h"
#include "os/system_clock.h"
#include "support/counting.h"
#include "support/door_directory.h"
#include "support/door_wait.h"
#include "support/pty_door.h"
#include "support/pty_pair.h"
#include "support/sample_drop_file.h"
#include "support/tmux_terminal.h"

namespace zendaro::test {
namespace {

const std::string kLogEntry =
    "\r\nOn 06-01-1989 at 21:14:05 -\r\nBOB Jones played The Dealer for score and won $5.\r\n";

bool FullForms() {
  const char* stress = std::getenv("ZENDARO_STRESS");
  return stress && *stress && std::string(stress) != "0";
}

using Steps = std::vector<std::pair<std::string, std::string>>;

struct Moment {
  const char* name;
  Steps steps;        // answered in turn
  std::string until;  // then the door is stopped once this has appeared
  bool sendBet;       // a bet goes out right before the stop: the round is under way
  bool game;          // a game was begun: it must be settled exactly once
};

const Steps kOpening = {{") to continue? ", ""}, {") to continue? ", ""}, {"=no? ", ""}};
const Steps kToTheGame = {{") to continue? ", ""}, {") to continue? ", ""},
                          {"=no? ", ""},           {"=yes? ", "n"},
                          {"=yes? ", "n"},         {") to continue? ", ""}};

std::vector<Moment> Moments() {
  Steps listing = kOpening;
  listing.push_back({"=yes? ", ""});
  listing.push_back({"=all? ", ""});
  Steps rankings = kToTheGame;
  rankings.push_back({"=quit? ", ""});
  rankings.push_back({"=no? ", "y"});
  return {
      {"before the game", {}, ") to continue? ", false, false},
      {"at the results listing", listing, ") to continue? ", false, false},
      {"at a bet", kToTheGame, "=quit? ", false, true},
      {"mid-round", kToTheGame, "=quit? ", true, true},
      {"at the rankings offer", rankings, "=yes? ", false, true},
  };
}

enum class Stop { kHangUp, kSigHup, kSigTerm, kSigInt, kSigQuit, kHostEscalation };
const Stop kStops[] = {Stop::kHangUp, Stop::kSigHup,  Stop::kSigTerm,
                       Stop::kSigInt, Stop::kSigQuit, Stop::kHostEscalation};
const char* StopName(Stop s) {
  switch (s) {
    case Stop::kHangUp:
      return "the caller hangs up";
    case Stop::kSigHup:
      return "SIGHUP";
    case Stop::kSigTerm:
      return "SIGTERM";
    case Stop::kSigInt:
      return "SIGINT";
    case Stop::kSigQuit:
      return "SIGQUIT";
    case Stop::kHostEscalation:
      return "SIGHUP, SIGTERM, SIGKILL";
  }
  return "";
}

const PtyDoor::Mode kLines[] = {PtyDoor::Mode::kStdio, PtyDoor::Mode::kDevice,
                                PtyDoor::Mode::kSocket};
const char* LineName(PtyDoor::Mode m) {
  return m == PtyDoor::Mode::kStdio    ? "pty line"
         : m == PtyDoor::Mode::kDevice ? "device"
                                       : "socket";
}

// Starts ANN LEE's visit on `line` in `dir` and answers `steps` until `until` has appeared;
// false (with the failure named by `what`) when the door did not get there.
bool StartAndReach(DoorDirectory& dir, PtyDoor& door, PtyDoor::Mode line, const Steps& steps,
                   const std::string& until, const std::string& what) {
  dir.Write("ZENDARO", "none\r\nno\r\nno\r\n");
  std::string com = "stdio";
  if (line == PtyDoor::Mode::kDevice) com = door.SlavePath();
  if (line == PtyDoor::Mode::kSocket) com = "fd:" + std::to_string(PtyDoor::kSocketFd);
  dir.Write("ZENDARO.INI", "COM1 = " + com + "\r\n");
  // The display field "-0" is read as off and goes back as " 0": the write-back shows.
  dir.Write("PCBOARD.SYS", AnnLeeDropFile());
  dir.Write("ZENDARO.LOG", kLogEntry);
  if (!door.Start(dir.path(), {"PCBOARD.SYS", "/N"}, {"PATH=/usr/bin:/bin"})) {
    ADD_FAILURE() << what << ": the door did not start";
    return false;
  }
  for (const auto& [prompt, reply] : steps) {
    if (!door.Expect(prompt, kWait)) {
      ADD_FAILURE() << what << ": no " << prompt << " in " << door.Output();
      return false;
    }
    door.Send(reply + "\r");
  }
  if (!door.Expect(until, kWait)) {
    ADD_FAILURE() << what << ": no " << until << " in " << door.Output();
    return false;
  }
  return true;
}

// After the door ended with `exit`: the orderly end of a stopped visit, the drop file handed
// back, no failure logged, a game begun settled exactly once (its entry and the balance
// stored agreeing) and none made up. Returns whether it held.
bool EndedInOrder(DoorDirectory& dir, int exit, bool game, const std::string& what) {
  bool held = true;
  auto check = [&](bool ok, const std::string& why) {
    if (!ok) {
      ADD_FAILURE() << what << ": " << why;
      held = false;
    }
  };
  check(exit == 0, "exit " + std::to_string(exit));
  check(dir.Read("PCBOARD.SYS").substr(0, 2) == " 0", "the drop file was not handed back");
  check(!dir.Exists("DoorErro.rs!"), "a failure was logged: " + dir.Read("DoorErro.rs!"));
  const std::string log = dir.Read("ZENDARO.LOG");
  check(log.rfind(kLogEntry, 0) == 0, "the log lost its first entry");
  const int entries = static_cast<int>(Count(log, "\r\nOn ")) - 1;
  check(entries == (game ? 1 : 0), std::to_string(entries) + " entries added:\n" + log);
  const std::string players = dir.Read("ZENUSERS");
  if (game) {
    check(players.size() == 36u, "player file of " + std::to_string(players.size()) + " bytes");
    if (players.size() == 36u && log.size() > kLogEntry.size()) {
      // The balance stored is the one the game's own entry tells of.
      const std::string entry = log.substr(kLogEntry.size());
      const size_t at = entry.rfind('$');
      const float amount = at == std::string::npos ? 0 : std::stof(entry.substr(at + 1));
      float expected = 100;
      if (entry.find(" and lost $") != std::string::npos) expected -= amount;
      if (entry.find(" and won $") != std::string::npos) expected += amount;
      const float balance = DecodePlayer(players).balance;
      check(balance == expected, "balance " + std::to_string(balance) + " for\n" + entry);
    }
  } else {
    check(players.empty(), "the player file was touched");
  }
  return held;
}

// One visit stopped at `moment` by `stop`; the failures name the case. Returns whether it held.
bool RunCase(const Moment& moment, Stop stop, PtyDoor::Mode line, double escalationGap) {
  const std::string what =
      std::string(moment.name) + " / " + StopName(stop) + " / " + LineName(line);
  DoorDirectory dir;
  PtyDoor door(line);
  if (!StartAndReach(dir, door, line, moment.steps, moment.until, what)) return false;
  if (moment.sendBet) door.Send("10\r");
  switch (stop) {
    case Stop::kHangUp:
      door.HangUp();
      break;
    case Stop::kSigHup:
      kill(door.pid(), SIGHUP);
      break;
    case Stop::kSigTerm:
      kill(door.pid(), SIGTERM);
      break;
    case Stop::kSigInt:
      kill(door.pid(), SIGINT);
      break;
    case Stop::kSigQuit:
      kill(door.pid(), SIGQUIT);
      break;
    case Stop::kHostEscalation:
      // The host waits for the door to end, and only then sends the next.
      for (int sig : {SIGHUP, SIGTERM, SIGKILL}) {
        if (!door.Running()) break;
        kill(door.pid(), sig);
        if (door.WaitExit(escalationGap) != PtyDoor::kTimedOut) break;
      }
      break;
  }
  return EndedInOrder(dir, door.WaitExit(kWait), moment.game, what);
}

TEST(StopsEndToEnd, EveryStopAtEveryMomentOnEveryLineEndsTheVisitInOrder) {
  const double gap = FullForms() ? 5 : 1;
  const std::vector<Moment> moments = Moments();
  // One thread per line and moment: the stops of each run one after another.
  std::vector<std::future<std::pair<int, int>>> lines;
  for (PtyDoor::Mode line : kLines) {
    for (const Moment& moment : moments) {
      lines.push_back(std::async(std::launch::async, [&moment, line, gap] {
        int run = 0, held = 0;
        for (Stop stop : kStops) {
          ++run;
          if (RunCase(moment, stop, line, gap)) ++held;
        }
        return std::pair<int, int>{run, held};
      }));
    }
  }
  int run = 0, held = 0;
  for (auto& f : lines) {
    auto [r, h] = f.get();
    run += r;
    held += h;
  }
  EXPECT_EQ(held, run);
  RecordProperty("stop_cases_run", run);
  RecordProperty("stop_cases_held", held);
  std::printf("stop cases: %d run, %d held\n", run, held);
}

// Mid-game the caller's end stops reading while keys keep coming (a client that never reads,
// a pty the host no longer reads): the door's echoes fill the line until it waits for room.
// The host's SIGHUP must still end the visit the carrier-dropped way within two seconds, as
// on a line that takes its bytes: the game settled once, the drop file handed back.
TEST(StopsEndToEnd, AStopWhileTheLineTakesNothingEndsTheVisitWithinTwoSeconds) {
  for (PtyDoor::Mode line : kLines) {
    const std::string what = std::string("a line that takes nothing / ") + LineName(line);
    DoorDirectory dir;
    PtyDoor door(line);
    if (!StartAndReach(dir, door, line, kToTheGame, "=quit? ", what)) continue;
    // A key and its erase, over and over: the reply stays empty, the echoes pile up.
    std::string keys;
    for (int i = 0; i < 2048; ++i) keys += "a\b";
    // Full once the door takes no more keys either: it waits to write.
    const double deadline = MonotonicSeconds() + kWait;
    double lastTaken = MonotonicSeconds();
    while (MonotonicSeconds() - lastTaken < 0.3 && MonotonicSeconds() < deadline) {
      if (door.Offer(keys) > 0) {
        lastTaken = MonotonicSeconds();
      } else {
        poll(nullptr, 0, 10);
      }
    }
    ASSERT_LT(MonotonicSeconds(), deadline) << what << ": the line never filled";
    const double stoppedAt = MonotonicSeconds();
    kill(door.pid(), SIGHUP);
    int exit = door.WaitExitUnread(2.0);
    const double took = MonotonicSeconds() - stoppedAt;
    // The host goes on as hosts do when it did not.
    for (int sig : {SIGTERM, SIGKILL}) {
      if (exit != PtyDoor::kTimedOut) break;
      kill(door.pid(), sig);
      exit = door.WaitExitUnread(5.0);
    }
    EXPECT_LT(took, 2.0) << what;
    EndedInOrder(dir, exit, true, what);
  }
}

// The caller's side of a line the test holds: what came so far, read as it arrives.
class CallerEnd {
 public:
  explicit CallerEnd(PtyPair& pty) : pty_(pty) {}
  bool Expect(const std::string& text, double timeoutSeconds) {
    const double deadline = MonotonicSeconds() + timeoutSeconds;
    for (;;) {
      const size_t at = seen_.find(text, from_);
      if (at != std::string::npos) {
        from_ = at + text.size();
        return true;
      }
      if (MonotonicSeconds() > deadline) return false;
      seen_ += pty_.ReadMaster(1 << 20, 0.05);
    }
  }
  const std::string& seen() const { return seen_; }

 private:
  PtyPair& pty_;
  std::string seen_;
  size_t from_ = 0;
};

// Polls until a line of the terminal is the shell's prompt ("$" or "#") alone: the door's own
// screen is put away while the shell runs.
bool ShellPromptShows(const TmuxTerminal& terminal, double timeoutSeconds) {
  const double deadline = MonotonicSeconds() + timeoutSeconds;
  do {
    std::istringstream screen(terminal.Screen());
    for (std::string row; std::getline(screen, row);)
      if (row == "$" || row == "#" || row == "$ " || row == "# ") return true;
  } while (MonotonicSeconds() < deadline);
  return false;
}

// The host stops the door while the SysOp, at the door's own terminal, has dropped to the
// shell and runs a long command there: the door must not wait for the command to end. It
// ends the shell and leaves the orderly way before the host's SIGTERM (five seconds on), so
// the game is settled and the drop file handed back before the SIGKILL could lose them.
TEST(StopsEndToEnd, AStopWhileTheSysOpsShellRunsEndsTheVisitInOrder) {
  if (TmuxTerminal::Program().empty()) GTEST_SKIP() << "tmux is not installed";
  DoorDirectory dir;
  PtyPair line;
  WriteAnnLeesVisit(dir, "none\r\nno\r\nno\r\n",
                    "COM1 = " + line.slavePath() + "\r\nShell = /bin/sh\r\n");
  dir.Write("ZENDARO.LOG", kLogEntry);
  TmuxTerminal terminal(dir.path());
  ASSERT_TRUE(terminal.Start(dir.path(), {ZENDARO_BINARY, "PCBOARD.SYS", "/N"}, 80, 25));
  CallerEnd caller(line);
  for (const auto& [prompt, reply] : kToTheGame) {
    ASSERT_TRUE(caller.Expect(prompt, kWait)) << caller.seen();
    line.WriteMaster(reply + "\r");
  }
  ASSERT_TRUE(caller.Expect("=quit? ", kWait)) << caller.seen();
  const int door = terminal.CommandPid();
  ASSERT_GT(door, 0);
  terminal.Keys({"F6"});
  ASSERT_TRUE(caller.Expect("has dropped to DOS", kWait)) << caller.seen();
  // Keys typed before the shell's first prompt would go to the door.
  ASSERT_TRUE(ShellPromptShows(terminal, kWait)) << terminal.Screen();
  // The command's own output, not its echo, tells that it runs.
  terminal.Type("echo long''-job-runs; sleep 600");
  terminal.Keys({"Enter"});
  ASSERT_TRUE(terminal.WaitFor("long-job-runs", kWait)) << terminal.Screen();

  const double stoppedAt = MonotonicSeconds();
  kill(door, SIGHUP);
  const bool endedBeforeSigTerm = terminal.WaitEnded(5);
  const double took = MonotonicSeconds() - stoppedAt;
  // The host goes on as hosts do when it did not.
  for (int sig : {SIGTERM, SIGKILL})
    if (!terminal.WaitEnded(0) && kill(door, sig) == 0) terminal.WaitEnded(5);
  EXPECT_TRUE(endedBeforeSigTerm) << took << " s\n" << terminal.Screen();
  EXPECT_EQ(dir.Read("PCBOARD.SYS").substr(0, 2), " 0") << "the drop file was not handed back";
  EXPECT_FALSE(dir.Exists("DoorErro.rs!")) << dir.Read("DoorErro.rs!");
  const std::string log = dir.Read("ZENDARO.LOG");
  EXPECT_EQ(Count(log, "\r\nOn "), 2u) << "the game is settled once:\n" << log;
  EXPECT_EQ(dir.Read("ZENUSERS").size(), 36u);
}

}  // namespace
}  // namespace zendaro::test
