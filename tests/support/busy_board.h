#pragma once
// A busy board driven through the built door: several nodes with "/N" playing visits at once
// on one door directory (or on one directory several machines share, each node on one of
// them), then every invariant of the files checked. For the stress and multi-machine tests.
//
// The callers: the first visit of every node is a new caller at the same moment, nodes 0-3
// all under one new name and nodes 4-7 each under a name of its own; later visits come back
// as stored players or as the new ones. Each plays a stored player (perhaps its own record)
// or The Dealer, three bets of 5, and every fifth visit hangs up mid-game.
//
// The invariants: the player file whole with one record per name, the log a sequence of whole
// entries, one per game, every balance exactly its start plus what the log says it won and
// lost, the bulletins whole, no failure logged, nothing left beside the files, every drop file
// handed back, every door ended with 0; each machine's view of the files the same.
#include <string>
#include <vector>

#include "support/answering_caller.h"
#include "support/door_directory.h"
#include "support/pty_door.h"

namespace zendaro::test {

struct BusyBoard {
  static constexpr int kNodes = 8;
  // The door directory as each machine sees it; node n runs on machine n % size().
  std::vector<const DoorDirectory*> machines;
  PtyDoor::Mode line = PtyDoor::Mode::kSocket;
  int visitsPerNode = 3;
};

struct BoardRun {
  int visits = 0;
  double seconds = 0;  // from the first door started to the last one ended
  int invariants = 0;  // invariants checked (each one failed is a test failure)
  // What each door wrote on standard error, one entry per visit (most are empty).
  std::vector<std::string> standardErrors;
  double VisitsPerSecond() const { return seconds > 0 ? visits / seconds : 0; }
};

// Lays out the door directory (settings, four stored players), plays the visits and checks
// every invariant with gtest assertions.
BoardRun PlayBusyBoard(const BusyBoard& board);

// One visit of the board on its own, in a directory laid out by LayOutBoard.
struct BoardVisit {
  int exitCode = -1;
  bool droveThrough = false;
  std::string trouble;        // empty when the visit went through and handed the drop file back
  std::string standardError;  // what the door wrote there
  std::string caller;         // what the caller was sent
};
void LayOutBoard(const DoorDirectory& dir, PtyDoor::Mode line);
// Visit number `visit` of `node` in the door directory as `machine` sees it; `scratch` (a
// local directory) keeps its standard error. `caller` is set up for the visit, its opponent
// and hang-up chosen here, `atBet` left as it is.
BoardVisit PlayBoardVisit(const DoorDirectory& machine, const DoorDirectory& scratch,
                          PtyDoor::Mode line, int node, int visit, AnsweringCaller caller = {});

}  // namespace zendaro::test
