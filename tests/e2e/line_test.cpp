// The built door over a real line: a pseudo-terminal plays the caller's modem. Each test sets
// up a scratch door directory, answers the door's first screens as a caller would, hangs up,
// and checks the drop file the door hands back to the BBS.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "formats/drop_file.h"
#include "formats/player_record.h"
#include "support/door_directory.h"
#include "support/door_wait.h"
#include "support/pty_door.h"
#include "support/sample_drop_file.h"

namespace zendaro::test {
namespace {

namespace fs = std::filesystem;

// A remote caller on COM1 at 2400 with 30 minutes left. The first name is padded with NULs, as
// some hosts write it: the door hands it back padded with spaces, which shows the record was
// written back and not merely left alone.
std::string RemoteDropFile() {
  return SampleDropFile().Minutes(30).Credit(0).FirstName(Padded("JOHN", 15, '\0')).bytes;
}

// The drop file is dated long ago, so that its write-back shows even where no byte changes.
const std::filesystem::file_time_type kLongAgo =
    std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365);

void WriteDoorFiles(const DoorDirectory& dir, const std::string& settings) {
  dir.Write("ZENDARO", "none\r\nno\r\nno\r\n");
  dir.Write("ZENDARO.INI", settings);
  dir.Write("PCBOARD.SYS", RemoteDropFile());
  std::filesystem::last_write_time(dir.path() + "/PCBOARD.SYS", kLongAgo);
}

// Answers whatever the door asks first, then hangs up. Every question ends its prompt with
// "? "; the banner's pause ("... to continue? ") is answered with Enter and the question after
// it is waited for.
void AnswerFirstScreensAndHangUp(PtyDoor& door) {
  if (door.Expect("? ", kWait) && door.Output().find("to continue? ") != std::string::npos) {
    door.Send("\r");
    door.Expect("? ", kWait);
  }
  door.HangUp();
}

// The record as written back: every byte as the BBS wrote it but the four the door owns, the
// unchanged first name as the host padded it, and the caller's time less the few seconds
// spent.
void ExpectHandedBack(const DoorDirectory& dir, const std::string& original) {
  EXPECT_GT(std::filesystem::last_write_time(dir.path() + "/PCBOARD.SYS"), kLongAgo)
      << "the drop file was not written back";
  const std::string written = dir.Read("PCBOARD.SYS");
  ASSERT_EQ(written.size(), original.size());
  EXPECT_EQ(written.substr(25, 15), original.substr(25, 15));
  int minutes = DropFileInteger(written.substr(109, 2));
  EXPECT_GE(minutes, 29);
  EXPECT_LE(minutes, 30);
  EXPECT_EQ(written.substr(0, 2), "-1");                 // display as read
  EXPECT_EQ(DropFileInteger(written.substr(78, 2)), 0);  // no credits
  EXPECT_EQ(written.substr(2, 23), original.substr(2, 23));
  EXPECT_EQ(written.substr(40, 38), original.substr(40, 38));
  EXPECT_EQ(written.substr(80, 29), original.substr(80, 29));
  EXPECT_EQ(written.substr(111), original.substr(111));
}

// A remote visit on each kind of line the door takes: answered, hung up, and the drop file
// handed back. A telnet caller closing the connection is the carrier lost, as a modem's
// hang-up is.
TEST(EndToEnd, ARemoteVisitOnEachKindOfLine) {
  struct Case {
    const char* name;
    PtyDoor::Mode mode;
    std::vector<std::string> args;
    std::function<std::string(PtyDoor&)> settings;  // ZENDARO.INI for the door's line
    std::string firstBytes;                         // what the line gets first, when checked
  } cases[] = {
      {"a serial device",
       PtyDoor::Mode::kDevice,
       {"PCBOARD.SYS"},
       [](PtyDoor& door) { return "BbsName = Test BBS\r\nCOM1 = " + door.SlavePath() + "\r\n"; },
       ""},
      {"standard input and output",
       PtyDoor::Mode::kStdio,
       {"PCBOARD.SYS", "/N"},
       [](PtyDoor&) { return std::string("BbsName = Test BBS\r\n"); },  // COM1 defaults to stdio
       ""},
      {"a telnet socket, telnet found on its own",
       PtyDoor::Mode::kSocket,
       {"PCBOARD.SYS"},
       [](PtyDoor&) { return "COM1 = fd:" + std::to_string(PtyDoor::kSocketFd) + "\r\n"; },
       "\xff\xfb\x01\xff\xfb\x03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorDirectory dir;
    PtyDoor door(c.mode);
    WriteDoorFiles(dir, c.settings(door));
    ASSERT_TRUE(door.Start(dir.path(), c.args, {"PATH=/usr/bin:/bin"}));
    AnswerFirstScreensAndHangUp(door);
    EXPECT_EQ(door.WaitExit(kWait), 0) << door.Output();
    if (!c.firstBytes.empty()) {
      EXPECT_EQ(door.Output().substr(0, c.firstBytes.size()), c.firstBytes);
    }
    ExpectHandedBack(dir, RemoteDropFile());
  }
}

// The caller hangs up during the last pause of the shuffle, before any game began: the door
// must not carry on into a game and settle it. The caller plays only The Dealer, so no
// question comes between the shuffle and the game. The door is held (SIGSTOP) while the caller
// hangs up, so that the hang-up falls in the pause whatever the machine's load (a door found
// past the pause by then skips the test). Nothing reaches the player file or the game log;
// the drop file goes back.
TEST(EndToEnd, AHangUpDuringTheShufflePauseLeavesNoGame) {
  DoorDirectory dir;
  PtyDoor door(PtyDoor::Mode::kDevice);
  WriteDoorFiles(dir, "BbsName = Test BBS\r\nCOM1 = " + door.SlavePath() + "\r\n");
  const std::string players = EncodePlayer(PlayerRecord{"JOHN", "Smith", 100, "7", "n"});
  dir.Write("ZENUSERS", players);
  ASSERT_TRUE(door.Start(dir.path(), {"PCBOARD.SYS"}, {"PATH=/usr/bin:/bin"}));
  for (const char* prompt : {"to continue? ", "to continue? ", "=no? "}) {
    ASSERT_TRUE(door.Expect(prompt, kWait)) << door.Output();
    door.Send("\r");
  }
  ASSERT_TRUE(door.Expect("=yes? ", kWait)) << door.Output();
  door.Send("n\r");
  // Each dot goes out as the pause after it begins; the last one only with what follows the
  // shuffle. Nine dots: the door is in the last pause, or past it but before the game.
  std::string dots = "Shuffling the six decks of cards ";
  for (int dot = 0; dot < 9; ++dot) dots += "\x1b[1;31m.";  // each dot in red
  ASSERT_TRUE(door.Expect(dots, kWait)) << door.Output();
  ASSERT_EQ(kill(door.pid(), SIGSTOP), 0);
  // Whatever the door wrote before it was held arrives now: no tenth dot, no game yet.
  door.Expect(dots + "\x1b[1;31m.", 0.05);
  const bool inThePause = door.Output().find(dots + "\x1b[1;31m.") == std::string::npos;
  door.HangUp();
  ASSERT_EQ(kill(door.pid(), SIGCONT), 0);
  EXPECT_EQ(door.WaitExit(kWait), 0) << door.Output();
  if (!inThePause) GTEST_SKIP() << "the door was past the shuffle when it was held";
  EXPECT_FALSE(dir.Exists("ZENDARO.LOG")) << dir.Read("ZENDARO.LOG");
  EXPECT_EQ(dir.Read("ZENUSERS"), players);
  ExpectHandedBack(dir, RemoteDropFile());
}

TEST(EndToEnd, FailureBeforeTheDropFileLeavesItAlone) {
  DoorDirectory dir;
  PtyDoor door(PtyDoor::Mode::kStdio);
  dir.Write("PCBOARD.SYS", RemoteDropFile());  // no configuration file
  ASSERT_TRUE(door.Start(dir.path(), {"PCBOARD.SYS"}, {"PATH=/usr/bin:/bin"}));
  EXPECT_EQ(door.WaitExit(kWait), 0) << door.Output();
  EXPECT_EQ(dir.Read("PCBOARD.SYS"), RemoteDropFile());
  // Before the drop file is read nobody is being served: the terminal the door ran on is the
  // SysOp's, and keeps the report when the door has ended.
  EXPECT_THAT(door.Output(), testing::HasSubstr("Tell the SysOp: Zendaro error.\nNumber 53 "
                                                "occurred, line 10040.\n"))
      << door.Output();
}

}  // namespace
}  // namespace zendaro::test
