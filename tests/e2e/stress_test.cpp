// Eight door processes at once on one door directory with "/N", as the nodes of a busy board:
// the same stored players as opponents, new callers enrolling on several nodes at the same
// moment (under one name and under different ones), callers hanging up mid-game; afterwards
// every invariant of the files must hold (support/busy_board.h). It runs twice: every caller
// on a telnet connection the host hands over, and every caller on the door's standard input
// and output as a pty.
//
// `make test` runs 3 visits per node; `make stress` (ZENDARO_STRESS=1) the full 30.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/busy_board.h"

namespace zendaro::test {
namespace {

int VisitsPerNode() {
  const char* stress = std::getenv("ZENDARO_STRESS");
  return stress && *stress && std::string(stress) != "0" ? 30 : 3;
}

TEST(StressEndToEnd, EightNodesOnOneDirectoryKeepEveryInvariant) {
  for (PtyDoor::Mode line : {PtyDoor::Mode::kSocket, PtyDoor::Mode::kStdio}) {
    SCOPED_TRACE(line == PtyDoor::Mode::kSocket ? "socket lines" : "stdio pty lines");
    DoorDirectory dir;
    BusyBoard board;
    board.machines = {&dir};
    board.line = line;
    board.visitsPerNode = VisitsPerNode();
    const BoardRun run = PlayBusyBoard(board);
    for (const std::string& errors : run.standardErrors) EXPECT_EQ(errors, "");
    std::printf("stress: %d nodes, %d visits, %d invariants checked\n", BusyBoard::kNodes,
                run.visits, run.invariants);
  }
}

}  // namespace
}  // namespace zendaro::test
