/*
 * Runs visits to the door on eight nodes at once in shared files, then checks that the files add
 * up. PlayBusyBoard lays out the directory, starts one thread per node and gathers the results;
 * each thread plays its visits through RunVisit, which writes a drop file, starts a door and lets
 * an AnsweringCaller drive it. CheckFiles runs only after every thread has finished, since its
 * totals hold only when no game is under way. It recomputes each balance from the log and compares
 * it with the player file.
 */
#include "support/busy_board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <regex>

#include "base/text.h"
#include "formats/player_record.h"
#include "support/answering_caller.h"
#include "support/sample_drop_file.h"

namespace zendaro::test {
namespace {

constexpr double kWait = 60;  // a safety bound only
constexpr int kSeeds = 4;     // stored players every node may play against
constexpr float kSeedBalance = 1000;

std::string CallerOf(int node, int visit) {
  if (visit == 0) return node < 4 ? "SAME NEWBIE" : "NEW" + std::to_string(node) + " CALLER";
  // pick runs from 0 to 8: 0-3 are the stored players, 4 the shared new name, 5-8 give NEW4 to
  // NEW7. Node 1 on visit 1 gets 10 % 9 = 1, "P2 SEED"; node 2 gets 17 % 9 = 8, "NEW7 CALLER".
  // Later visits thus bring in no name that the first round did not, which the player count in
  // CheckFiles relies on.
  const int pick = (node * 7 + visit * 3) % (kSeeds + 5);
  if (pick < kSeeds) return "P" + std::to_string(pick + 1) + " SEED";
  if (pick == kSeeds) return "SAME NEWBIE";
  return "NEW" + std::to_string(4 + pick - kSeeds - 1) + " CALLER";
}

// One visit on `node` (node number node + 1, as each node of a board has its own) in the door
// directory as `machine` sees it: three bets of 5, then quitting; a caller who `hangsUp` is
// gone at the second bet.
BoardVisit RunVisit(const DoorDirectory& machine, const DoorDirectory& scratch, PtyDoor::Mode line,
                    int node, int visit, bool hangsUp, AnsweringCaller caller) {
  BoardVisit result;
  const std::string name = CallerOf(node, visit);
  const std::string first = name.substr(0, name.find(' '));
  const std::string nodeDir = "node" + std::to_string(node);
  // The node number is a single character, '1' + node, so node 7 writes "8"; this form has room
  // for nine nodes at most.
  machine.Write(nodeDir + "/PCBOARD.SYS", SampleDropFile()
                                              .FirstName(Padded(first, 15))
                                              .FullName(Padded(name, 25))
                                              .Minutes(30)
                                              .Display("-0")
                                              .Set(111, std::string(1, '1' + node))
                                              .bytes);
  const std::string errors = nodeDir + "-" + std::to_string(visit) + ".err";
  scratch.Write(errors, "");
  PtyDoor door(line);
  door.SetStandardError(scratch.path() + "/" + errors);
  if (!door.Start(machine.path(), {nodeDir + "/PCBOARD.SYS", "/N"}, {"PATH=/usr/bin:/bin"})) {
    result.trouble = "did not start";
    return result;
  }
  // The result stays within 1 to 4, as 0 would mean the Dealer: node 5 on visit 2 gives 1 + 7 % 4
  // = 4.
  caller.opponent = 1 + (node + visit) % kSeeds;  // perhaps the caller's own record
  caller.hangUpAtBet = hangsUp ? 1 : -1;
  caller.promptWait = kWait;
  result.droveThrough = caller.PlayThrough(door);
  result.exitCode = door.WaitExit(kWait);
  if (!result.droveThrough) result.trouble = "stopped short: " + door.Output();
  // A drop file that is missing or empty reads as "" and so counts as not handed back. The text is
  // appended, so an earlier trouble is kept.
  if (machine.Read(nodeDir + "/PCBOARD.SYS").substr(0, 2) != " 0")
    result.trouble += " the drop file was not handed back";
  result.standardError = scratch.Read(errors);
  result.caller = door.Output();
  return result;
}

// The invariants of the files as one machine sees them after `games` games.
void CheckFiles(const DoorDirectory& dir, int games, int& invariants) {
  constexpr int nodes = BusyBoard::kNodes;
  // Counts a check whether or not it passes and hands the result on, so it can sit inside the
  // gtest macros.
  auto hold = [&](bool ok) {
    ++invariants;
    return ok;
  };
  // The player file: whole records, one per name.
  const std::string players = dir.Read("ZENUSERS");
  // A fatal assertion, because the loop below decodes in steps of 36 bytes and must not meet a
  // partial record; the remaining checks are skipped for this machine.
  ASSERT_TRUE(hold(players.size() % 36 == 0)) << players.size() << " bytes";
  std::map<std::string, float> balance;
  for (size_t at = 0; at < players.size(); at += 36) {
    const PlayerRecord r = DecodePlayer(std::string_view(players).substr(at, 36));
    const std::string name = RemoveSpaces(r.firstName) + " " + RemoveSpaces(r.lastName);
    EXPECT_TRUE(hold(balance.count(name) == 0)) << name << " has two records";
    balance[name] = r.balance;
  }
  // Nine players: the four stored ones, SAME NEWBIE and NEW4 to NEW7. The first visits of the
  // eight nodes already bring in all five new names, so the count does not grow with
  // visitsPerNode.
  EXPECT_TRUE(hold(balance.size() == static_cast<size_t>(kSeeds + 5)))
      << balance.size() << " players";

  // The log: whole entries only, one per game, and the money they tell of is exact.
  const std::string log = dir.Read("ZENDARO.LOG");
  const std::regex entry(
      "\r\nOn \\d\\d-\\d\\d-\\d{4} at \\d\\d:\\d\\d:\\d\\d -\r\n"
      "(\\S+ \\S+) played (\\S+ \\S+|The Dealer) for score and (won|lost|tied for) "
      "\\$(\\d+)\\.\r\n");
  std::map<std::string, float> expected;
  for (const auto& [name, b] : balance)
    expected[name] = name.find(" Seed") != std::string::npos ? kSeedBalance : 100;
  int entries = 0;
  size_t at = 0;
  for (std::smatch m; at < log.size(); at += m.length(0), ++entries) {
    // match_continuous ties the match to byte `at`, so stray or torn bytes between entries fail
    // here instead of being skipped over.
    if (!hold(std::regex_search(log.cbegin() + static_cast<std::ptrdiff_t>(at), log.cend(), m,
                                entry, std::regex_constants::match_continuous))) {
      ADD_FAILURE() << "no whole entry at byte " << at << ": " << log.substr(at, 200);
      break;
    }
    const float amount = std::stof(m[4].str());
    // The amount moves from one side to the other: if P1 lost $15 to P2, change is -15, so P1 goes
    // down by 15 and P2 up by 15. The Dealer has no record in the player file, so that side is
    // left out.
    const float change = m[3] == "won" ? amount : m[3] == "lost" ? -amount : 0;
    expected[m[1].str()] += change;
    if (m[2] != "The Dealer") expected[m[2].str()] -= change;
  }
  // Visits that hang up count as games too, so a broken-off game must also leave its one entry.
  EXPECT_TRUE(hold(entries == games)) << entries << " entries for " << games << " games";
  // Exact comparison of floats works here because the starting balances and all logged amounts are
  // whole dollars, which a float holds exactly at this size.
  for (const auto& [name, b] : balance)
    EXPECT_TRUE(hold(b == expected[name]))
        << name << " holds " << b << ", the log says " << expected[name];

  // The bulletins: whole, and no temporary left beside them.
  const std::string plain = dir.Read("blt"), colour = dir.Read("bltg");
  EXPECT_TRUE(hold(std::count(plain.begin(), plain.end(), '\n') == 17)) << plain;
  EXPECT_TRUE(hold(std::count(colour.begin(), colour.end(), '\n') == 18)) << colour;
  EXPECT_TRUE(hold(!dir.Exists("DoorErro.rs!"))) << dir.Read("DoorErro.rs!");
  std::string top;
  // Snapshot lists directories as well as files, so the eight node directories are part of the
  // total: 7 + 8 = 15 names, each followed by one space.
  for (const auto& [path, bytes] : dir.Snapshot())
    if (path.find('/') == std::string::npos) top += path + " ";
  EXPECT_TRUE(hold(std::count(top.begin(), top.end(), ' ') == 7 + nodes)) << "at the top: " << top;
}

}  // namespace

void LayOutBoard(const DoorDirectory& dir, PtyDoor::Mode line) {
  dir.Write("ZENDARO", "blt\r\nno\r\nno\r\n");
  // The socket is descriptor 3, as a host hands a telnet caller over.
  dir.Write("ZENDARO.INI", line == PtyDoor::Mode::kSocket
                               ? "COM1 = fd:" + std::to_string(PtyDoor::kSocketFd) + "\r\n"
                               : "COM1 = stdio\r\n");
  std::string seeds;
  for (int i = 1; i <= kSeeds; ++i)
    seeds += EncodePlayer(PlayerRecord{"P" + std::to_string(i), "Seed", kSeedBalance, "6", "y"});
  dir.Write("ZENUSERS", seeds);
}

BoardVisit PlayBoardVisit(const DoorDirectory& machine, const DoorDirectory& scratch,
                          PtyDoor::Mode line, int node, int visit, AnsweringCaller caller) {
  // Passing false sets hangUpAtBet to -1, whatever the given caller had there.
  return RunVisit(machine, scratch, line, node, visit, false, std::move(caller));
}

BoardRun PlayBusyBoard(const BusyBoard& board) {
  BoardRun run;
  // Checked first because front() on an empty list is undefined and the node loop takes a
  // remainder by its size.
  if (board.machines.empty()) {
    ADD_FAILURE() << "a board needs a machine";
    return run;
  }
  const DoorDirectory& dir = *board.machines.front();
  const PtyDoor::Mode line = board.line;
  LayOutBoard(dir, line);

  DoorDirectory scratch;  // the doors' standard error, on a local disk whatever the board's is
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::future<std::vector<BoardVisit>>> nodes;
  for (int node = 0; node < BusyBoard::kNodes; ++node) {
    const DoorDirectory& machine = *board.machines[node % board.machines.size()];
    // launch::async is needed for the nodes to overlap; deferred tasks would run one after another
    // at get(). node is captured by value because the loop goes on changing it, while scratch is
    // shared by reference and outlives the futures, being declared before them.
    nodes.push_back(std::async(std::launch::async, [&machine, &scratch, line, node, &board] {
      std::vector<BoardVisit> results;
      // A node's visits run in turn because they share one drop file path. The hang-ups fall on
      // different nodes each round: nodes 2 and 7 on visit 0, nodes 1 and 6 on visit 1.
      for (int visit = 0; visit < board.visitsPerNode; ++visit)
        results.push_back(
            RunVisit(machine, scratch, line, node, visit, (node + visit) % 5 == 2, {}));
      return results;
    }));
  }
  for (int node = 0; node < BusyBoard::kNodes; ++node) {
    // get() waits for the node to finish, so after this loop no door is still writing to the
    // files.
    const std::vector<BoardVisit> results = nodes[node].get();
    for (size_t v = 0; v < results.size(); ++v, ++run.visits) {
      EXPECT_EQ(results[v].exitCode, 0) << "node " << node << " visit " << v;
      EXPECT_EQ(results[v].trouble, "") << "node " << node << " visit " << v;
      run.standardErrors.push_back(results[v].standardError);
    }
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  for (const DoorDirectory* machine : board.machines) {
    SCOPED_TRACE("the files as " + machine->path() + " shows them");
    CheckFiles(*machine, run.visits, run.invariants);
  }
  // The machines see one and the same files.
  for (const DoorDirectory* machine : board.machines)
    EXPECT_TRUE(machine->Snapshot() == dir.Snapshot()) << machine->path() << " sees other files";
  return run;
}

}  // namespace zendaro::test
