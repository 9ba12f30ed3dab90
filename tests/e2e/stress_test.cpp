// Eight door processes at once on one door directory with "/N", as the nodes of a busy board:
// the same stored players as opponents, new callers enrolling on several nodes at the same
// moment (under one name and under different ones), callers hanging up mid-game. Afterwards
// every invariant of the files must hold: the player file whole with one record per name, the
// log a sequence of whole entries, one entry per game, every balance exactly its start plus
// what the log says it won and lost, the bulletins whole, every drop file handed back, no
// failure logged, every door ended with 0. It runs twice: every caller on a telnet connection
// the host hands over, and every caller on the door's standard input and output as a pty.
//
// `make test` runs 3 visits per node; `make stress` (ZENDARO_STRESS=1) the full 30.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "base/text.h"
#include "formats/player_record.h"
#include "support/answering_caller.h"
#include "support/door_directory.h"
#include "support/pty_door.h"
#include "support/sample_drop_file.h"

namespace zendaro::test {
namespace {

constexpr double kWait = 60;  // a safety bound only
constexpr int kNodes = 8;
constexpr int kSeeds = 4;  // stored players every node may play against
constexpr float kSeedBalance = 1000;

int VisitsPerNode() {
  const char* stress = std::getenv("ZENDARO_STRESS");
  return stress && *stress && std::string(stress) != "0" ? 30 : 3;
}

// The caller of a node's visit. The first visit of every node is a new caller at the same
// moment: nodes 0-3 all as one new name, nodes 4-7 each under a name of its own. Later visits
// come back as one of the stored players or one of the new ones.
std::string CallerOf(int node, int visit) {
  if (visit == 0) return node < 4 ? "SAME NEWBIE" : "NEW" + std::to_string(node) + " CALLER";
  const int pick = (node * 7 + visit * 3) % (kSeeds + 5);
  if (pick < kSeeds) return "P" + std::to_string(pick + 1) + " SEED";
  if (pick == kSeeds) return "SAME NEWBIE";
  return "NEW" + std::to_string(4 + pick - kSeeds - 1) + " CALLER";
}

struct VisitResult {
  int exitCode = -1;
  bool droveThrough = false;
  std::string trouble;
};

// One visit on `node`: three bets of 5, then quitting; a caller who `hangsUp` is gone at the
// second bet.
VisitResult RunVisit(const DoorDirectory& dir, PtyDoor::Mode line, int node, int visit,
                     bool hangsUp) {
  VisitResult result;
  const std::string name = CallerOf(node, visit);
  const std::string first = name.substr(0, name.find(' '));
  const std::string nodeDir = "node" + std::to_string(node);
  dir.Write(nodeDir + "/PCBOARD.SYS", SampleDropFile()
                                          .FirstName(Padded(first, 15))
                                          .FullName(Padded(name, 25))
                                          .Minutes(30)
                                          .Display("-0")
                                          .bytes);
  PtyDoor door(line);
  if (!door.Start(dir.path(), {nodeDir + "/PCBOARD.SYS", "/N"}, {"PATH=/usr/bin:/bin"})) {
    result.trouble = "did not start";
    return result;
  }
  AnsweringCaller caller;
  caller.opponent = 1 + (node + visit) % kSeeds;  // perhaps the caller's own record
  caller.hangUpAtBet = hangsUp ? 1 : -1;
  caller.promptWait = kWait;
  result.droveThrough = caller.PlayThrough(door);
  result.exitCode = door.WaitExit(kWait);
  if (!result.droveThrough) result.trouble = "stopped short: " + door.Output();
  if (dir.Read(nodeDir + "/PCBOARD.SYS").substr(0, 2) != " 0")
    result.trouble += " the drop file was not handed back";
  return result;
}

void RunNodes(PtyDoor::Mode line) {
  const int visits = VisitsPerNode();
  DoorDirectory dir;
  dir.Write("ZENDARO", "blt\r\nno\r\nno\r\n");
  // The socket is descriptor 3, as a host hands a telnet caller over.
  dir.Write("ZENDARO.INI", line == PtyDoor::Mode::kSocket
                               ? "COM1 = fd:" + std::to_string(PtyDoor::kSocketFd) + "\r\n"
                               : "COM1 = stdio\r\n");
  std::string seeds;
  for (int i = 1; i <= kSeeds; ++i)
    seeds += EncodePlayer(PlayerRecord{"P" + std::to_string(i), "Seed", kSeedBalance, "6", "y"});
  dir.Write("ZENUSERS", seeds);

  std::vector<std::future<std::vector<VisitResult>>> nodes;
  for (int node = 0; node < kNodes; ++node) {
    nodes.push_back(std::async(std::launch::async, [&dir, line, node, visits] {
      std::vector<VisitResult> results;
      for (int visit = 0; visit < visits; ++visit)
        results.push_back(RunVisit(dir, line, node, visit, (node + visit) % 5 == 2));
      return results;
    }));
  }
  int run = 0;
  for (int node = 0; node < kNodes; ++node) {
    const std::vector<VisitResult> results = nodes[node].get();
    for (size_t v = 0; v < results.size(); ++v, ++run) {
      EXPECT_EQ(results[v].exitCode, 0) << "node " << node << " visit " << v;
      EXPECT_EQ(results[v].trouble, "") << "node " << node << " visit " << v;
    }
  }
  int invariants = 0;
  auto hold = [&](bool ok) {
    ++invariants;
    return ok;
  };

  // The player file: whole records, one per name.
  const std::string players = dir.Read("ZENUSERS");
  ASSERT_TRUE(hold(players.size() % 36 == 0)) << players.size() << " bytes";
  std::map<std::string, float> balance;
  for (size_t at = 0; at < players.size(); at += 36) {
    const PlayerRecord r = DecodePlayer(std::string_view(players).substr(at, 36));
    const std::string name = RemoveSpaces(r.firstName) + " " + RemoveSpaces(r.lastName);
    EXPECT_TRUE(hold(balance.count(name) == 0)) << name << " has two records";
    balance[name] = r.balance;
  }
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
    if (!hold(std::regex_search(log.cbegin() + static_cast<std::ptrdiff_t>(at), log.cend(), m,
                                entry, std::regex_constants::match_continuous))) {
      ADD_FAILURE() << "no whole entry at byte " << at << ": " << log.substr(at, 200);
      break;
    }
    const float amount = std::stof(m[4].str());
    const float change = m[3] == "won" ? amount : m[3] == "lost" ? -amount : 0;
    expected[m[1].str()] += change;
    if (m[2] != "The Dealer") expected[m[2].str()] -= change;
  }
  EXPECT_TRUE(hold(entries == run)) << entries << " entries for " << run << " games";
  for (const auto& [name, b] : balance)
    EXPECT_TRUE(hold(b == expected[name]))
        << name << " holds " << b << ", the log says " << expected[name];

  // The bulletins: whole, and no temporary left beside them.
  const std::string plain = dir.Read("blt"), colour = dir.Read("bltg");
  EXPECT_TRUE(hold(std::count(plain.begin(), plain.end(), '\n') == 17)) << plain;
  EXPECT_TRUE(hold(std::count(colour.begin(), colour.end(), '\n') == 18)) << colour;
  EXPECT_TRUE(hold(!dir.Exists("DoorErro.rs!"))) << dir.Read("DoorErro.rs!");
  size_t files = 0;
  std::string names;
  for (const auto& [path, bytes] : dir.Snapshot())
    if (path.find('/') == std::string::npos) {
      ++files;
      names += " " + path;
    }
  EXPECT_TRUE(hold(files == 7 + kNodes)) << files << " files at the top:" << names;

  std::printf("stress: %d nodes, %d visits, %d invariants checked\n", kNodes, run, invariants);
}

TEST(StressEndToEnd, EightNodesOnOneDirectoryKeepEveryInvariant) {
  for (PtyDoor::Mode line : {PtyDoor::Mode::kSocket, PtyDoor::Mode::kStdio}) {
    SCOPED_TRACE(line == PtyDoor::Mode::kSocket ? "socket lines" : "stdio pty lines");
    RunNodes(line);
  }
}

}  // namespace
}  // namespace zendaro::test
