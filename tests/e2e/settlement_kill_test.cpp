// A settling visit killed from outside at every step that writes: SIGKILL delivered (by strace's
// fault injection) on entry to the Nth call of each system call a settlement makes to put its
// game on the disk, for every N the visit reaches. After the kill a second door starts in the
// directory; then the money is exact (each record moved by what the log says, or not at all),
// every record is whole, the game is in the log once or not at all, and no journal is left.
// A host that stops the door while another process holds the opponent's record lock, and a
// file-size limit, are tried on the built door the same way.
//
// `make test` sweeps a game against a stored player; `make stress` (ZENDARO_STRESS=1) the
// Dealer's game and a caller who hangs up mid-game as well.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "env/clock.h"
#include "formats/player_record.h"
#include "os/system_clock.h"
#include "support/answering_caller.h"
#include "support/door_directory.h"
#include "support/pty_door.h"
#include "support/run_program.h"
#include "support/sample_drop_file.h"

namespace zendaro::test {
namespace {

constexpr double kWait = 30;  // a safety bound only
constexpr const char* kStrace = "/usr/bin/strace";
constexpr float kAnnStart = 100, kBobStart = 200;
const std::string kEarlier =
    "\r\nOn 06-01-1989 at 21:14:05 -\r\nBOB Jones played The Dealer for score and won $5.\r\n";

bool FullForms() {
  const char* stress = std::getenv("ZENDARO_STRESS");
  return stress && *stress && std::string(stress) != "0";
}

bool HaveStrace() {
  return ::access(kStrace, X_OK) == 0;
}

void SetUpBoard(const DoorDirectory& dir) {
  WriteAnnLeesVisit(dir, "blt\r\nno\r\nno\r\n",
                    "COM1 = fd:" + std::to_string(PtyDoor::kSocketFd) + "\r\n");
  dir.Write("ZENUSERS", EncodePlayer(PlayerRecord{"ANN", "LEE", kAnnStart, "5", "y"}) +
                            EncodePlayer(PlayerRecord{"BOB", "JONES", kBobStart, "5", "y"}));
  dir.Write("ZENDARO.LOG", kEarlier);
}

struct Game {
  const char* name;
  int opponent;  // in the caller's list: 0 the Dealer, 2 BOB JONES
  int hangUpAtBet;
};

// The invariants of the directory after a game that may or may not have been settled. Returns
// whether the game is in.
bool CheckBoard(const DoorDirectory& dir, const Game& game, const std::string& what,
                bool journalsAllowed = false) {
  SCOPED_TRACE(what);
  const std::string players = dir.Read("ZENUSERS");
  EXPECT_EQ(players.size(), 2u * kPlayerRecordSize);
  if (players.size() != 2u * kPlayerRecordSize) return false;
  const PlayerRecord ann = DecodePlayer(players.substr(0, kPlayerRecordSize));
  const PlayerRecord bob = DecodePlayer(players.substr(kPlayerRecordSize));
  // Rewritten, the caller's record takes the drop file's spelling of the name.
  const std::string annName = ann.firstName.substr(0, 3) + ann.lastName.substr(0, 3);
  EXPECT_TRUE(annName == "ANNLEE" || annName == "ANNLee") << annName;
  EXPECT_EQ(bob.firstName.substr(0, 3) + bob.lastName.substr(0, 5), "BOBJONES");

  const std::string log = dir.Read("ZENDARO.LOG");
  EXPECT_EQ(log.substr(0, kEarlier.size()), kEarlier);
  const std::string rest = log.substr(std::min(log.size(), kEarlier.size()));
  static const std::regex entry(
      "\r\nOn \\d\\d-\\d\\d-\\d{4} at \\d\\d:\\d\\d:\\d\\d -\r\n"
      "ANN Lee played (The Dealer|BOB JONES) for score and (won|lost|tied for) \\$(\\d+)\\.\r\n");
  std::smatch m;
  float change = 0;
  bool in = false;
  if (!rest.empty()) {
    EXPECT_TRUE(std::regex_match(rest, m, entry)) << "not one whole entry: " << rest;
    if (std::regex_match(rest, m, entry)) {
      in = true;
      const float amount = std::stof(m[3].str());
      change = m[2] == "won" ? amount : m[2] == "lost" ? -amount : 0;
    }
  }
  EXPECT_EQ(ann.balance, kAnnStart + change) << (in ? "logged: " + m[0].str() : "not logged");
  EXPECT_EQ(bob.balance, game.opponent == 0 ? kBobStart : kBobStart - change)
      << (in ? "logged: " + m[0].str() : "not logged");
  for (const auto& [path, bytes] : dir.Snapshot())
    EXPECT_EQ(path.rfind("ZENJOURNAL.", 0) == 0 && path.find(".new") == std::string::npos &&
                  !journalsAllowed,
              false)
        << "a journal left: " << path;
  return in;
}

// One visit of ANN Lee playing `game`, its door run under `wrapper` (the strace command line
// before the door's own), answered until it ends. The exit code.
int PlayVisit(const DoorDirectory& dir, const Game& game, const std::vector<std::string>& wrapper) {
  PtyDoor door(PtyDoor::Mode::kSocket);
  std::vector<std::string> args = wrapper;
  args.push_back(ZENDARO_BINARY);
  args.push_back("PCBOARD.SYS");
  args.push_back("/N");
  // A door built with the leak checker would fail its exit under a tracer, where that checker
  // cannot run.
  if (!door.Start(dir.path(), args, {"PATH=/usr/bin:/bin", "ASAN_OPTIONS=detect_leaks=0"},
                  kStrace)) {
    ADD_FAILURE() << "the door did not start";
    return -1;
  }
  AnsweringCaller caller;
  caller.opponent = game.opponent;
  caller.hangUpAtBet = game.hangUpAtBet;
  caller.promptWait = kWait;
  caller.PlayThrough(door);
  return door.WaitExit(kWait);
}

// The system calls a settlement writes with, each swept on its own. The log is appended with
// write(2), which the caller's line uses too: that sweep looks only at calls on the log.
struct Step {
  const char* call;
  bool logOnly;
};
const Step kSteps[] = {{"pwrite64", false}, {"fdatasync", false}, {"fsync", false},
                       {"rename", false},   {"unlink", false},    {"write", true}};

TEST(SettlementKillsEndToEnd, EveryWriteOfASettlingVisitKilledThenTheNextDoorFinishesIt) {
  if (!HaveStrace()) GTEST_SKIP() << "no strace: apt-get install strace";
  std::vector<Game> games = {{"a stored opponent", 2, -1}};
  if (FullForms()) {
    games.push_back({"the Dealer", 0, -1});
    games.push_back({"a stored opponent, the caller gone mid-game", 2, 1});
  }
  for (const Game& game : games) {
    int kills = 0, finished = 0;
    for (const Step& step : kSteps) {
      for (int n = 1; n < 60; ++n) {
        const std::string what =
            std::string(game.name) + ": SIGKILL at " + step.call + " #" + std::to_string(n);
        DoorDirectory dir;
        SetUpBoard(dir);
        std::vector<std::string> wrapper = {
            "-f",
            "-o",
            "/dev/null",
            "-e",
            std::string("trace=") + step.call,
            "-e",
            std::string("inject=") + step.call + ":signal=KILL:when=" + std::to_string(n)};
        if (step.logOnly) wrapper.insert(wrapper.end(), {"-P", dir.path() + "/ZENDARO.LOG"});
        const int code = PlayVisit(dir, game, wrapper);
        // The second door: it finishes what the first left and lists the players.
        const ProgramResult next = RunProgram(dir.path(), {"--players"});
        EXPECT_EQ(next.exitCode, 0) << what << ": " << next.err;
        const bool in = CheckBoard(dir, game, what);
        if (code == 128 + SIGKILL) {
          ++kills;
          continue;
        }
        // A run the kill never reached: the sweep of this call is done, and the game is in.
        EXPECT_EQ(code, 0) << what;
        EXPECT_TRUE(in) << what;
        ++finished;
        break;
      }
    }
    std::printf("settlement kills: %s: %d kills, %d calls swept\n", game.name, kills, finished);
    EXPECT_EQ(finished, static_cast<int>(std::size(kSteps))) << game.name;
    EXPECT_GE(kills, 10) << game.name;
  }
}

// Another process (a backup tool, a stalled client) holds BOB's record while ANN's game is
// settled, and the host stops the door as hosts do: SIGHUP, SIGTERM 5 s later, SIGKILL 5 s
// after that. Nothing is created or destroyed meanwhile; the door says on standard error that
// the game waits; once the lock is let go the next door applies it.
TEST(SettlementKillsEndToEnd, ARecordLockedElsewhereAndTheHostsStopLeaveTheGameForTheNextDoor) {
  DoorDirectory dir;
  SetUpBoard(dir);
  const int holder = ::open((dir.path() + "/ZENUSERS").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kPlayerRecordSize;
  fl.l_len = kPlayerRecordSize;
  ASSERT_EQ(::fcntl(holder, F_OFD_SETLK, &fl), 0);

  PtyDoor door(PtyDoor::Mode::kSocket);
  door.SetStandardError(dir.path() + "/stderr.txt");
  ASSERT_TRUE(door.Start(dir.path(), {"PCBOARD.SYS", "/N"}, {"PATH=/usr/bin:/bin"}));
  AnsweringCaller caller;
  caller.opponent = 2;
  caller.promptWait = 2;  // after the quit the door waits for the lock, showing nothing
  caller.PlayThrough(door);
  ASSERT_TRUE(door.Running()) << door.Output();
  const double start = MonotonicSeconds();
  ::kill(door.pid(), SIGHUP);
  int code = door.WaitExit(5);
  if (code == PtyDoor::kTimedOut) {
    ::kill(door.pid(), SIGTERM);
    code = door.WaitExit(5);
  }
  if (code == PtyDoor::kTimedOut) {
    ::kill(door.pid(), SIGKILL);
    code = door.WaitExit(kWait);
  }
  // Within the host's grace, the orderly way: the drop file handed back.
  EXPECT_EQ(code, 0);
  EXPECT_LT(MonotonicSeconds() - start, 5.0);
  EXPECT_EQ(dir.Read("PCBOARD.SYS").substr(0, 2), " 0");
  EXPECT_NE(dir.Read("stderr.txt").find("waits in ZENJOURNAL."), std::string::npos)
      << dir.Read("stderr.txt");
  EXPECT_EQ(dir.Read("ZENUSERS"),
            EncodePlayer(PlayerRecord{"ANN", "LEE", kAnnStart, "5", "y"}) +
                EncodePlayer(PlayerRecord{"BOB", "JONES", kBobStart, "5", "y"}));
  EXPECT_EQ(dir.Read("ZENDARO.LOG"), kEarlier);
  EXPECT_FALSE(dir.Exists("DoorErro.rs!")) << dir.Read("DoorErro.rs!");

  ::close(holder);
  const ProgramResult next = RunProgram(dir.path(), {"--players"});
  EXPECT_EQ(next.exitCode, 0) << next.err;
  dir.Write("stderr.txt", "");
  EXPECT_TRUE(CheckBoard(dir, Game{"a stored opponent", 2, -1}, "after the next door"));
}

// Under a file-size limit the log's append fails with EFBIG, which is a full disk (61), not the
// door's death; the game's journal keeps what the log lacks, and the next door without the
// limit puts it in.
TEST(SettlementKillsEndToEnd, AFileSizeLimitIsAFullDiskAndNothingIsLost) {
  DoorDirectory dir;
  SetUpBoard(dir);
  std::string earlier;
  while (earlier.size() < 16 * 1024) earlier += kEarlier;
  dir.Write("ZENDARO.LOG", earlier);
  PtyDoor door(PtyDoor::Mode::kSocket);
  // 8 blocks: 4 KiB or 8 KiB as the shell counts them; the log is beyond either, every other
  // file the visit writes is well inside.
  ASSERT_TRUE(door.Start(
      dir.path(), {"-c", "ulimit -f 8 && exec \"$0\" \"$@\"", ZENDARO_BINARY, "PCBOARD.SYS", "/N"},
      {"PATH=/usr/bin:/bin"}, "/bin/sh"));
  AnsweringCaller caller;
  caller.opponent = 2;
  caller.promptWait = kWait;
  caller.PlayThrough(door);
  EXPECT_EQ(door.WaitExit(kWait), 0);
  EXPECT_NE(dir.Read("DoorErro.rs!").find("61"), std::string::npos) << dir.Read("DoorErro.rs!");
  EXPECT_EQ(dir.Read("ZENDARO.LOG"), earlier);
  EXPECT_EQ(dir.Read("PCBOARD.SYS").substr(0, 2), " 0");

  const ProgramResult next = RunProgram(dir.path(), {"--players"});
  EXPECT_EQ(next.exitCode, 0) << next.err;
  dir.Write("ZENDARO.LOG", dir.Read("ZENDARO.LOG").substr(earlier.size() - kEarlier.size()));
  EXPECT_TRUE(CheckBoard(dir, Game{"a stored opponent", 2, -1}, "after the next door"));
}

// A power cut just after a game: the disk as it stands the moment the door has ended (a copy of
// a loop-mounted ext4 image taken before anything else flushes it, with noauto_da_alloc so
// nothing is flushed on the door's behalf) holds the settled game in the player file and the
// log. Needs loop devices and mount, as root; skipped where the machine does not allow them.
TEST(SettlementKillsEndToEnd, APowerCutRightAfterTheGameKeepsIt) {
  const std::string work = DoorDirectory().path() + "-powercut";
  auto sh = [](const std::string& command) {
    return RunProgram("/", {"-c", command}, {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"}, "/bin/sh", 60);
  };
  const std::string image = work + "/disk.img", copy = work + "/copy.img";
  const std::string mounted = work + "/door", after = work + "/after";
  const ProgramResult made = sh("mkdir -p " + mounted + " " + after + " && truncate -s 32M " +
                                image + " && mkfs.ext4 -q -F " + image + " && mount -o " +
                                "loop,noauto_da_alloc " + image + " " + mounted);
  if (made.exitCode != 0) {
    sh("rm -rf " + work);
    GTEST_SKIP() << "no loop-mounted file system here (" << made.err << ")";
  }
  bool in = false;
  {
    DoorDirectory dir(mounted + "/zendaro", DoorDirectory::kLeave);
    SetUpBoard(dir);
    // What the board starts with is on the disk before the game.
    ASSERT_EQ(sh("sync").exitCode, 0);
    PtyDoor door(PtyDoor::Mode::kSocket);
    ASSERT_TRUE(door.Start(dir.path(), {"PCBOARD.SYS", "/N"}, {"PATH=/usr/bin:/bin"}));
    AnsweringCaller caller;
    caller.opponent = 2;
    caller.promptWait = kWait;
    EXPECT_TRUE(caller.PlayThrough(door));
    EXPECT_EQ(door.WaitExit(kWait), 0);
    // The power goes now: only what reached the disk is in the copy.
    const ProgramResult cut =
        sh("cp " + image + " " + copy + " && mount -o loop " + copy + " " + after);
    ASSERT_EQ(cut.exitCode, 0) << cut.err;
    DoorDirectory afterCut(after + "/zendaro", DoorDirectory::kLeave);
    // The journal's removal may not have reached the disk (it is not waited for): the next
    // door finds the game in already and writes nothing of it again.
    in = CheckBoard(afterCut, Game{"a stored opponent", 2, -1}, "after the power cut", true);
    const ProgramResult next = RunProgram(afterCut.path(), {"--players"});
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_TRUE(CheckBoard(afterCut, Game{"a stored opponent", 2, -1}, "after the next door"));
  }
  EXPECT_TRUE(in) << "the game is not on the disk";
  sh("umount " + after + "; umount " + mounted + "; rm -rf " + work);
}

}  // namespace
}  // namespace zendaro::test
