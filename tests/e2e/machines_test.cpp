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
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "support/busy_board.h"

namespace zendaro::test {
namespace {

constexpr int kVisitsPerNode = 30;

TEST(MachinesEndToEnd, TwoMountsOfOneVolumeKeepEveryInvariant) {
  const char* machines = std::getenv("ZENDARO_MACHINES");
  if (!machines || !*machines) GTEST_SKIP() << "no volume: run make machines";
  const std::string mounts = machines;
  const size_t colon = mounts.find(':');
  ASSERT_NE(colon, std::string::npos) << "ZENDARO_MACHINES is MOUNT1:MOUNT2";
  const char* stockSetting = std::getenv("ZENDARO_MACHINES_STOCK");
  const bool stock = stockSetting && std::string(stockSetting) == "1";

  const std::string board = "/board-" + std::to_string(::getpid());
  const DoorDirectory machine1(mounts.substr(0, colon) + board, DoorDirectory::kRemoveAtEnd);
  const DoorDirectory machine2(mounts.substr(colon + 1) + board, DoorDirectory::kLeave);
  BusyBoard shared;
  shared.machines = {&machine1, &machine2};
  shared.visitsPerNode = kVisitsPerNode;
  const BoardRun onVolume = PlayBusyBoard(shared);

  // A door on a mount that loses updates says so once; on a sound one it says nothing.
  for (size_t v = 0; v < onVolume.standardErrors.size(); ++v) {
    const std::string& errors = onVolume.standardErrors[v];
    if (stock) {
      EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << "visit " << v << ": " << errors;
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
      onVolume.visits, onVolume.seconds, onVolume.VisitsPerSecond(), onDisk.visits,
      onDisk.seconds, onDisk.VisitsPerSecond(), onVolume.invariants + onDisk.invariants);
}

}  // namespace
}  // namespace zendaro::test
