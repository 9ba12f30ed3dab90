// Two machines on one door directory: a GlusterFS volume mounted twice, each mount its own
// client stack in a network namespace of its own (tests/e2e/machines.sh sets it up and passes
// the two mount points in ZENDARO_MACHINES as "MOUNT1:MOUNT2"; without it the test is
// skipped). Eight nodes with "/N", four on each machine, play the busy board's visits, the
// same new name enrolling on both machines at once among them; every invariant must hold, as
// seen from either machine. The same board then plays on a local directory, for the cost of
// the network file system in visits per second.
//
// With ZENDARO_MACHINES_STOCK=1 the volume and its clients keep their stock settings: every
// door must warn of the mount on standard error, and the invariants are expected to break.
//
// Last, machine 2 is cut off from the volume in the middle of a game (its client, whose id is
// in ZENDARO_MACHINES_CUT, killed): the visit ends with failure 71, and machine 1 plays on.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "support/busy_board.h"

namespace zendaro::test {
namespace {

constexpr int kVisitsPerNode = 30;

struct Mounts {
  std::string machine1, machine2;
};

// The two mount points, or none (the test is then skipped).
std::optional<Mounts> GivenMounts() {
  const char* machines = std::getenv("ZENDARO_MACHINES");
  if (!machines || !*machines) return std::nullopt;
  const std::string mounts = machines;
  const size_t colon = mounts.find(':');
  if (colon == std::string::npos) return std::nullopt;
  return Mounts{mounts.substr(0, colon), mounts.substr(colon + 1)};
}

TEST(MachinesEndToEnd, TwoMountsOfOneVolumeKeepEveryInvariant) {
  const std::optional<Mounts> mounts = GivenMounts();
  if (!mounts) GTEST_SKIP() << "no volume (ZENDARO_MACHINES=MOUNT1:MOUNT2): run make machines";
  const char* stockSetting = std::getenv("ZENDARO_MACHINES_STOCK");
  const bool stock = stockSetting && std::string(stockSetting) == "1";

  const std::string board = "/board-" + std::to_string(::getpid());
  const DoorDirectory machine1(mounts->machine1 + board, DoorDirectory::kRemoveAtEnd);
  const DoorDirectory machine2(mounts->machine2 + board, DoorDirectory::kLeave);
  BusyBoard shared;
  shared.machines = {&machine1, &machine2};
  shared.visitsPerNode = kVisitsPerNode;
  const BoardRun onVolume = PlayBusyBoard(shared);

  // A door on a mount that loses updates says so once; on a sound one it says nothing.
  for (size_t v = 0; v < onVolume.standardErrors.size(); ++v) {
    const std::string& errors = onVolume.standardErrors[v];
    if (stock) {
      EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1)
          << "visit " << v << ": " << errors;
      EXPECT_NE(errors.find("fuse.glusterfs"), std::string::npos) << errors;
      EXPECT_NE(errors.find("attribute-timeout=0"), std::string::npos) << errors;
    } else {
      EXPECT_EQ(errors, "") << "visit " << v;
    }
  }

  DoorDirectory local;
  BusyBoard alone;
  alone.machines = {&local};
  alone.visitsPerNode = kVisitsPerNode;
  const BoardRun onDisk = PlayBusyBoard(alone);

  std::printf(
      "machines: %d visits in %.1f s on the shared volume (%.2f visits/s), %d in %.1f s on a "
      "local directory (%.2f visits/s); %d invariants checked\n",
      onVolume.visits, onVolume.seconds, onVolume.VisitsPerSecond(), onDisk.visits, onDisk.seconds,
      onDisk.VisitsPerSecond(), onVolume.invariants + onDisk.invariants);
}

TEST(MachinesEndToEnd, AMachineCutOffMidGameEndsItsVisitWithFailure71) {
  const std::optional<Mounts> mounts = GivenMounts();
  const char* cut = std::getenv("ZENDARO_MACHINES_CUT");
  if (!mounts || !cut || !*cut) GTEST_SKIP() << "no volume to cut off: run make machines";
  const pid_t client2 = static_cast<pid_t>(std::atoi(cut));
  ASSERT_GT(client2, 1);

  const std::string board = "/cut-" + std::to_string(::getpid());
  const DoorDirectory machine1(mounts->machine1 + board, DoorDirectory::kRemoveAtEnd);
  const DoorDirectory machine2(mounts->machine2 + board, DoorDirectory::kLeave);
  const DoorDirectory scratch;
  LayOutBoard(machine1, PtyDoor::Mode::kSocket);
  const std::string players = machine1.Read("ZENUSERS");

  // Machine 2's caller is at the table when the machine loses the volume: the game's
  // settlement cannot reach the player file.
  AnsweringCaller caller;
  caller.atBet = [&](int bet) {
    if (bet == 1) {
      ASSERT_EQ(::kill(client2, SIGKILL), 0);
    }
  };
  const BoardVisit parted = PlayBoardVisit(machine2, scratch, PtyDoor::Mode::kSocket, 1, 1, caller);
  EXPECT_EQ(parted.exitCode, 0);
  EXPECT_NE(parted.caller.find("Number 71 occurred, line 1."), std::string::npos) << parted.caller;
  EXPECT_NE(parted.standardError.find("(failure 71, line 1)"), std::string::npos)
      << parted.standardError;

  // Machine 1 goes on: the same kind of visit plays through and is settled.
  const BoardVisit onward = PlayBoardVisit(machine1, scratch, PtyDoor::Mode::kSocket, 0, 1);
  EXPECT_EQ(onward.exitCode, 0);
  EXPECT_EQ(onward.trouble, "");
  EXPECT_NE(machine1.Read("ZENUSERS"), players);
  EXPECT_NE(machine1.Read("ZENDARO.LOG").find(" for score and "), std::string::npos);
}

}  // namespace
}  // namespace zendaro::test
