// "zendaro --players" and "--players reset AMOUNT" run by the SysOp while a node plays on the
// same player file with "/N": the listing shows whole records only, and a game that was under
// way when the season was reset settles its own change onto the new balance.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "formats/player_record.h"
#include "game/visit_records.h"
#include "support/door_directory.h"
#include "support/door_wait.h"
#include "support/pty_door.h"
#include "support/run_program.h"
#include "support/sample_drop_file.h"

namespace zendaro::test {
namespace {

using ::testing::HasSubstr;

std::string Players(const std::vector<PlayerRecord>& records) {
  std::string bytes;
  for (const PlayerRecord& r : records) bytes += EncodePlayer(r);
  return bytes;
}

// name -> balance, from one listing; fails the test on any line that is not a whole record.
std::map<std::string, float> ParseListing(const std::string& listing) {
  std::map<std::string, float> balances;
  std::istringstream lines(listing);
  std::string line;
  std::getline(lines, line);
  EXPECT_THAT(line, ::testing::StartsWith("Number  Name"));
  const std::regex row(R"( *(\d+)  (\S+ \S+) +(-?[\d.]+)  (\S) +(\S))");
  while (std::getline(lines, line)) {
    std::smatch m;
    if (std::regex_match(line, m, row)) {
      balances[m[2]] = std::stof(m[3]);
    } else {
      EXPECT_THAT(line, ::testing::MatchesRegex("[0-9]+ players in ZENUSERS")) << listing;
    }
  }
  return balances;
}

// The caller's change in the game, from the result line of the game log.
float LoggedChange(const std::string& log) {
  std::smatch m;
  if (std::regex_search(log, m, std::regex(R"(for score and won \$([\d.]+)\.)")))
    return std::stof(m[1]);
  if (std::regex_search(log, m, std::regex(R"(for score and lost \$([\d.]+)\.)")))
    return -std::stof(m[1]);
  EXPECT_THAT(log, HasSubstr("for score and tied for $0."));
  return 0;
}

TEST(PlayersCommandEndToEnd, ResetWhileANodePlaysKeepsItsSettlement) {
  DoorDirectory dir;
  dir.Write("ZENDARO", "none\r\nno\r\nno\r\n");
  dir.Write("ZENDARO.INI", "BbsName = Test BBS\r\n");  // COM1 on the door's stdio
  dir.Write("PCBOARD.SYS", SampleDropFile().bytes);    // JOHN SMITH on COM1
  dir.Write(kPlayerFileName, Players({{"JOHN", "Smith", 50, "5", "y"},
                                      {"BOB", "Jones", 70, "5", "y"},
                                      {"CAROL", "King", 30, "0", "n"}}));

  PtyDoor door(PtyDoor::Mode::kStdio);
  ASSERT_TRUE(door.Start(dir.path(), {"PCBOARD.SYS", "/N"}, {"PATH=/usr/bin:/bin"}));
  // Every question up to the choice of opponent takes its default.
  while (door.Expect("? ", kWait) && door.Output().find("=0? ") == std::string::npos)
    door.Send("\r");
  door.Send("2\r");  // BOB Jones
  ASSERT_TRUE(door.Expect("Place your bet now", kWait)) << door.Output();
  ASSERT_TRUE(door.Expect("? ", kWait)) << door.Output();

  // The game holds JOHN's $50 and BOB's $70 as it began; the season starts anew under it.
  ProgramResult reset = RunProgram(dir.path(), {"--players", "reset", "100"});
  EXPECT_EQ(reset.exitCode, 0) << reset.err;
  EXPECT_EQ(reset.out, "Set the balance of 3 players in ZENUSERS to 100\n");
  ProgramResult listed = RunProgram(dir.path(), {"--players"});
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_EQ(
      ParseListing(listed.out),
      (std::map<std::string, float>{{"JOHN Smith", 100}, {"BOB Jones", 100}, {"CAROL King", 100}}));

  door.Send("10\r");
  // The caller stops after the round; listings run between every step of the way out,
  // settlement included, and each must show whole records.
  std::vector<std::map<std::string, float>> seen;
  while (door.Running()) {
    ProgramResult r = RunProgram(dir.path(), {"--players"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    seen.push_back(ParseListing(r.out));
    if (!door.Expect("? ", 0.2)) continue;
    // Enter takes each default (at the bet: quit) but the one that would go on playing.
    const std::string& shown = door.Output();
    const size_t quit = shown.rfind("Quit");
    const bool askedToQuit = quit != std::string::npos && quit > shown.rfind('\n');
    door.Send(askedToQuit ? "y\r" : "\r");
  }
  EXPECT_EQ(door.WaitExit(kWait), 0) << door.Output();

  const float change = LoggedChange(dir.Read("ZENDARO.LOG"));
  const std::map<std::string, float> settled = {
      {"JOHN Smith", 100 + change}, {"BOB Jones", 100 - change}, {"CAROL King", 100}};
  ProgramResult final = RunProgram(dir.path(), {"--players"});
  EXPECT_EQ(ParseListing(final.out), settled) << dir.Read("ZENDARO.LOG");
  for (const auto& listing : seen)
    for (const auto& [name, balance] : listing)
      EXPECT_TRUE(balance == 100 || balance == settled.at(name)) << name << " " << balance;
}

}  // namespace
}  // namespace zendaro::test
