// The top-ten bulletins on the built door: posted after a game for dollars that a hang-up
// ended in its middle, and on demand by "zendaro --bulletins" (after a season's reset, say).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/player_record.h"
#include "support/door_directory.h"
#include "support/door_wait.h"
#include "support/pty_door.h"
#include "support/run_program.h"
#include "support/sample_drop_file.h"

namespace zendaro::test {
namespace {

using testing::HasSubstr;
using testing::Not;

// The first line names the plain bulletin; the coloured one has the same name with a "g" added,
// hence blt and bltg.
const char* const kConfig = "blt\r\nno\r\nno\r\n";

// Answers `prompt` with `reply` once it shows; ") to continue? " on the way gets Enter.
bool UpTo(PtyDoor& door, const std::string& prompt, const std::string& reply) {
  // The number of pauses before a prompt does not matter, so a test names just the questions it
  // cares about.
  for (;;) {
    // The index follows the order of the list: 0 is a pause, 1 the prompt. A negative one means
    // that neither came, and the caller then prints the output so far.
    const int which = door.ExpectAny({") to continue? ", prompt}, kWait);
    if (which < 0) return false;
    if (which == 1) {
      door.Send(reply + "\r");
      return true;
    }
    door.Send("\r");
  }
}

TEST(BulletinsEndToEnd, AHangUpInTheMiddleOfAGameLeavesBothBulletinsRewritten) {
  DoorDirectory dir;
  // Old contents in both files show that the door replaces them and does not merely find them
  // there.
  dir.Write("blt", "stale plain\r\n");
  dir.Write("bltg", "stale colour\r\n");
  PtyDoor door(PtyDoor::Mode::kDevice);
  // The door opens the terminal's device by its path as COM1, so the hang-up below reaches it
  // through a real line.
  WriteAnnLeesVisit(dir, kConfig, "COM1 = " + door.SlavePath() + "\r\n");
  ASSERT_TRUE(door.Start(dir.path(), {"PCBOARD.SYS"}, {"PATH=/usr/bin:/bin"}));
  // The opening screens, a new player not played by others, a first bet of 10.
  ASSERT_TRUE(UpTo(door, "=no? ", "")) << door.Output();
  ASSERT_TRUE(UpTo(door, "=yes? ", "n")) << door.Output();
  ASSERT_TRUE(UpTo(door, "=yes? ", "n")) << door.Output();
  ASSERT_TRUE(UpTo(door, "=quit? ", "10")) << door.Output();
  // The round is played (no third card asked for); the caller hangs up at the next bet.
  for (;;) {
    // The cards differ from run to run, so the number of questions does too. Enter takes the
    // default at a pause or the offer of a card; the bet prompt can come back only when the round
    // is over.
    const int which = door.ExpectAny({") to continue? ", "=no? ", "=quit? "}, kWait);
    ASSERT_GE(which, 0) << door.Output();
    if (which == 2) break;
    door.Send("\r");
  }
  door.HangUp();
  // A lost caller is a regular end of the visit, with exit code 0. Waiting for it also makes sure
  // that the log and the bulletins are finished before they are read.
  EXPECT_EQ(door.WaitExit(kWait), 0);
  const std::string log = dir.Read("ZENDARO.LOG");
  ASSERT_THAT(log, HasSubstr("ANN Lee played The Dealer for score")) << log;
  const bool won = log.find("and won $10.") != std::string::npos;
  // The result is taken from the log: a new player starts with 100, so a bet of 10 leaves 110, 90
  // or, after a tie, 100.
  const std::string balance = log.find("tied") != std::string::npos ? "100" : won ? "110" : "90";
  EXPECT_THAT(dir.Read("blt"), HasSubstr("   1. ANN Lee  "));
  // The balance has to end the first row, directly before the second place, so the amount cannot
  // come from another player's row.
  EXPECT_THAT(dir.Read("blt"), HasSubstr("  $" + balance + "\r\n   2. "));
  EXPECT_THAT(dir.Read("bltg"), HasSubstr("\x1b[1;37mANN Lee  "));
  EXPECT_THAT(dir.Read("bltg"), HasSubstr("  $" + balance + "\r\n"));
  EXPECT_THAT(door.Output(), Not(HasSubstr("Updating bulletins")));
}

// The records follow one another with nothing between them, in the order given, which the test of
// equal scores relies on.
std::string Players(const std::vector<PlayerRecord>& records) {
  std::string bytes;
  for (const PlayerRecord& r : records) bytes += EncodePlayer(r);
  return bytes;
}

TEST(BulletinsEndToEnd, OnDemandAfterASeasonsReset) {
  DoorDirectory dir;
  dir.Write("ZENDARO", kConfig);
  dir.Write("ZENUSERS", Players({{"ANN", "Lee", 150, "5", "y"},
                                 {"BOB", "Jones", 90, "6", "y"},
                                 {"CY", "Young", -20, "4", "n"}}));
  // The reset has to run first: it brings 150, 90 and -20 all to 100, and the bulletins then show
  // a three-way tie.
  ASSERT_EQ(RunProgram(dir.path(), {"--players", "reset", "100"}).exitCode, 0);
  const ProgramResult r = RunProgram(dir.path(), {"--bulletins"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Wrote bltg and blt\n");
  EXPECT_EQ(r.err, "");
  for (const char* file : {"blt", "bltg"}) {
    const std::string bulletin = dir.Read(file);
    SCOPED_TRACE(file);
    for (const char* name : {"ANN Lee", "BOB Jones", "CY Young"})
      EXPECT_THAT(bulletin, HasSubstr(name));
    // The three at the season's start, in the file's order; the empty places after them.
    size_t hundreds = 0;
    // The line end belongs to the search text, so an amount counts only where it closes a row.
    for (size_t at = bulletin.find("$100\r\n"); at != std::string::npos;
         at = bulletin.find("$100\r\n", at + 1))
      ++hundreds;
    EXPECT_EQ(hundreds, 3u) << bulletin;
    EXPECT_THAT(bulletin, Not(HasSubstr("$150")));
    EXPECT_LT(bulletin.find("ANN Lee"), bulletin.find("BOB Jones"));
    // Ten places are printed even with three players.
    EXPECT_THAT(bulletin, HasSubstr(" 10. "));
  }
  // The coloured file starts by clearing the reader's screen: four bytes of escape sequence and a
  // line end make six.
  EXPECT_EQ(dir.Read("bltg").substr(0, 6), "\x1b[2J\r\n");
}

// Whatever is wrong, the program ends with 1, explains itself on the error stream alone and leaves
// no bulletin behind, not even an empty one. The last case has all its files in place, so the
// extra word by itself is what stops it.
TEST(BulletinsEndToEnd, WhatTheSysOpIsToldWhenNothingCanBeWritten) {
  struct Case {
    const char* name;
    const char* config;  // nullptr: no ZENDARO
    bool players;
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {"not in the door directory",
       nullptr,
       true,
       {"--bulletins"},
       "zendaro: ZENDARO: file not found (failure 53); run zendaro --bulletins in the door "
       "directory\n"},
      {"no bulletin set up",
       "NONE\r\nno\r\nno\r\n",
       true,
       {"--bulletins"},
       "zendaro: ZENDARO names no bulletin (its first line is none) and ZENDARO.INI no "
       "ScoresPage: nothing to write\n"},
      {"no player file",
       kConfig,
       false,
       {"--bulletins"},
       "zendaro: ZENUSERS: file not found (failure 53); run zendaro --bulletins in the door "
       "directory\n"},
      {"an operand",
       kConfig,
       true,
       {"--bulletins", "now"},
       "zendaro: --bulletins takes no arguments\n"},
  };
  for (const Case& c : cases) {
    DoorDirectory dir;
    if (c.config) dir.Write("ZENDARO", c.config);
    if (c.players) dir.Write("ZENUSERS", Players({{"ANN", "Lee", 150, "5", "y"}}));
    const ProgramResult r = RunProgram(dir.path(), c.args);
    EXPECT_EQ(r.exitCode, 1) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_FALSE(dir.Exists("blt")) << c.name;
    EXPECT_FALSE(dir.Exists("bltg")) << c.name;
    // Compared with the flag, not just with true: a missing player file must not be created by the
    // attempt, and an existing one must not vanish.
    EXPECT_EQ(dir.Exists("ZENUSERS"), c.players) << c.name;
  }
}

}  // namespace
}  // namespace zendaro::test
