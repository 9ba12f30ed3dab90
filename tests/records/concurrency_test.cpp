// Two nodes settling games against the same stored player at the same moment, as two
// processes on the real file system.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/settlement.h"
#include "game/visit_records.h"
#include "os/posix_files.h"
#include "records/game_log.h"
#include "support/door_directory.h"
#include "support/door_fixture.h"

namespace zendaro {
namespace {

namespace fs = std::filesystem;

constexpr int kGamesPerNode = 150;
constexpr int kRounds = 3;

// A still clock whose pauses really pass, so that a node waiting for the other's record lock
// gives it time to finish its write (shortened: the waits only happen under contention).
class StillClock : public Clock {
 public:
  TimeOfDay Now() override { return TimeOfDay{1989, 6, 1, 21, 14, 5, 0}; }
  void Pause(double seconds) override {
    timespec t{0, static_cast<long>(seconds / 20 * 1e9)};
    nanosleep(&t, nullptr);
  }
};

std::string Record(const std::string& first, float balance) {
  return EncodePlayer(PlayerRecord{first, "Node", balance, "5", "y"});
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One node: its caller (record `callerRecord`) plays the stored player of record 1 again and
// again, each game settled against the balances as read before the other node's games.
int RunNode(int barrier, const fs::path& dir, int callerRecord, float callerGain) {
  char go;
  if (read(barrier, &go, 1) != 0) return 3;  // released when the parent closes its end
  if (chdir(dir.c_str()) != 0) return 4;
  test::DoorFixture f;
  PosixFiles files;
  StillClock clock;
  f.door->platform.files = &files;
  f.door->platform.clock = &clock;
  Session& s = f.door->session;
  s.NetworkMode = true;
  s.StakeMode = StakeMode::kScore;
  s.CallerFirstName = "CALLER" + std::to_string(callerRecord);
  s.CallerLastName = "Node";
  try {
    for (int game = 0; game < kGamesPerNode; ++game) {
      f.door->settled = false;
      Game& g = s.Game;
      g = Game{};
      g.callerRecordNumber = callerRecord;
      g.callerStartBalance = 500;
      g.callerBalance = 500 + callerGain;
      g.callerStopTotal = "5";
      g.callerPlaysOthers = "y";
      g.opponent = Opponent{
          "STORED Node", "STORED         ", "Node           ", 1000 - callerGain, 1000, 5, "y", 1};
      SettleGame(*f.door);
    }
  } catch (const DoorFailure& failure) {
    return 10 + failure.code % 100;
  }
  return 0;
}

TEST(Concurrency, TwoNodesSettlingAgainstTheSameStoredPlayerBothKeepTheirChange) {
  test::DoorDirectory scratch;
  const fs::path dir = scratch.path();
  const float gains[2] = {3, -2};
  for (int round = 0; round < kRounds; ++round) {
    {
      std::ofstream out(dir / kPlayerFileName, std::ios::binary | std::ios::trunc);
      out << Record("STORED", 1000) << Record("CALLER2", 500) << Record("CALLER3", 500);
    }
    fs::remove(dir / kGameLogName);
    int barrier[2];
    ASSERT_EQ(pipe(barrier), 0);
    pid_t nodes[2];
    for (int k = 0; k < 2; ++k) {
      nodes[k] = fork();
      ASSERT_GE(nodes[k], 0);
      if (nodes[k] == 0) {
        close(barrier[1]);
        _exit(RunNode(barrier[0], dir, 2 + k, gains[k]));
      }
    }
    close(barrier[0]);
    close(barrier[1]);  // both nodes start at once
    for (pid_t node : nodes) {
      int status = 0;
      ASSERT_EQ(waitpid(node, &status, 0), node);
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0) << "round " << round;
    }

    const std::string records = ReadFile(dir / kPlayerFileName);
    ASSERT_EQ(records.size(), 3u * kPlayerRecordSize);
    auto balance = [&](int n) {
      return DecodePlayer(records.substr((n - 1) * kPlayerRecordSize, kPlayerRecordSize)).balance;
    };
    EXPECT_EQ(balance(1), 1000 - kGamesPerNode * (gains[0] + gains[1])) << "round " << round;
    EXPECT_EQ(balance(2), 500 + kGamesPerNode * gains[0]);
    EXPECT_EQ(balance(3), 500 + kGamesPerNode * gains[1]);

    // Every entry reached the log whole.
    const std::string log = ReadFile(dir / kGameLogName);
    const std::string won =
        GameLogEntry(StillClock().Now(), "CALLER2 Node played STORED Node for score and won $3.");
    const std::string lost =
        GameLogEntry(StillClock().Now(), "CALLER3 Node played STORED Node for score and lost $2.");
    size_t wins = 0, losses = 0;
    for (size_t at = 0; at < log.size();) {
      if (log.compare(at, won.size(), won) == 0) {
        ++wins;
        at += won.size();
      } else if (log.compare(at, lost.size(), lost) == 0) {
        ++losses;
        at += lost.size();
      } else {
        ADD_FAILURE() << "a torn entry at byte " << at;
        break;
      }
    }
    EXPECT_EQ(wins, static_cast<size_t>(kGamesPerNode));
    EXPECT_EQ(losses, static_cast<size_t>(kGamesPerNode));
  }
}

}  // namespace
}  // namespace zendaro
