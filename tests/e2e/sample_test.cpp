// The sample door directory behind "make play": its files read as the door expects, with the
// real file system.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/text.h"
#include "console/output.h"
#include "console/paging.h"
#include "env/files.h"
#include "os/posix_files.h"
#include "support/door_directory.h"
#include "support/door_fixture.h"
#include "support/line_fakes.h"
#include "visit/session_drop_file.h"
#include "visit/startup.h"

namespace zendaro::test {
namespace {

namespace fs = std::filesystem;

// A scratch directory, made the current one for the test's length.
class CurrentScratchDirectory {
 public:
  CurrentScratchDirectory() : previous_(fs::current_path()), path_(scratch_.path()) {
    fs::current_path(path_);
  }
  ~CurrentScratchDirectory() { fs::current_path(previous_); }
  const fs::path& path() const { return path_; }

 private:
  DoorDirectory scratch_;  // removed after the old directory is current again
  fs::path previous_;
  fs::path path_;
};

const fs::path kSamples = fs::path(ZENDARO_SOURCE_DIR) / "sample";

int MakeDropFile(const std::string& args) {
  std::string command = "sh '" + (kSamples / "make-drop-file.sh").string() + "' " + args;
  return std::system(command.c_str());
}

TEST(Sample, DoorDirectoryStartsALocalVisit) {
  CurrentScratchDirectory dir;
  for (const char* f : {"ZENDARO", "ZENDARO.INI", "ZENDARO.INS"})
    fs::copy_file(kSamples / f, dir.path() / f);
  ASSERT_EQ(MakeDropFile("PCBOARD.SYS ann lee"), 0);
  ASSERT_EQ(fs::file_size(dir.path() / "PCBOARD.SYS"), 128u);

  DoorFixture f;
  PosixFiles files;
  f.door->platform.files = &files;
  f.door->platform.args = {"PCBOARD.SYS"};
  StartUp(*f.door);
  const Session& s = f.door->session;
  EXPECT_TRUE(s.LocalMode);
  EXPECT_EQ(s.ConnectSpeed, "Local");
  EXPECT_TRUE(s.GraphicsOn);
  EXPECT_TRUE(s.DisplayOn);
  EXPECT_FLOAT_EQ(s.SecondsLeft, 3600);
  EXPECT_EQ(s.CallerFirstName, "ANN");
  EXPECT_EQ(s.CallerLastName, "Lee");
  EXPECT_EQ(s.LogonTime.size(), 5u);
  EXPECT_EQ(s.LogonTime[2], ':');
  EXPECT_EQ(s.BulletinPath, "ZENTOP");
  EXPECT_TRUE(s.OfferTimeStakes);
  EXPECT_FALSE(s.RequirePlayable);
  EXPECT_EQ(f.door->settings.BbsName, "The Sample Board");
  EXPECT_EQ(f.door->settings.SysOpFirstName, "Sam");
  EXPECT_TRUE(f.door->settings.notes.empty());
  EXPECT_TRUE(f.opener.opened.empty());

  // Written back over the real file: same size, only what the door owns changed.
  std::string before = ReadWholeFile(files, "PCBOARD.SYS");
  f.door->session.SecondsLeft = 59 * 60;
  WriteDropFile(*f.door);
  std::string after = ReadWholeFile(files, "PCBOARD.SYS");
  ASSERT_EQ(after.size(), 128u);
  EXPECT_EQ(after.substr(0, 109), before.substr(0, 109));
  EXPECT_EQ(DropFileInteger(after.substr(109, 2)), 59);
  EXPECT_EQ(after.substr(111), before.substr(111));
}

TEST(Sample, DefaultCallerAndLongNames) {
  CurrentScratchDirectory dir;
  ASSERT_EQ(MakeDropFile("PCBOARD.SYS"), 0);
  PosixFiles files;
  DropFile d = ParseDropFile(ReadWholeFile(files, "PCBOARD.SYS"));
  EXPECT_EQ(d.firstName, "SAMPLE         ");
  EXPECT_EQ(d.fullName, "SAMPLE PLAYER            ");
  EXPECT_EQ(d.connectSpeed, "Local");
  EXPECT_EQ(d.graphicsMode, "Y");
  EXPECT_EQ(d.displayFlag, "-1");
  EXPECT_EQ(DropFileInteger(d.minutesRemaining), 60);

  ASSERT_EQ(MakeDropFile("PCBOARD.SYS BARTHOLOMEW-FITZGERALD VANDERHOEVEN-SMYTHE"), 0);
  EXPECT_EQ(fs::file_size(dir.path() / "PCBOARD.SYS"), 128u);
}

// The drop files the sample script writes for trying a remote visit start one as the door
// reads them: a caller on COM1 at a speed, or a telnet caller on an inherited descriptor.
TEST(Sample, RemoteDropFilesStartARemoteVisit) {
  struct Case {
    std::string args;
    std::string dropFile;
    std::string where;  // the line opened
    long speed;
    int node;  // the node the visit runs on (0: not read from the file here)
  };
  const std::vector<Case> cases = {
      {"--remote 2400 1 PCBOARD.SYS ann lee", "PCBOARD.SYS", "stdio", 2400, 0},
      {"--socket 5 door32.sys ann lee", "door32.sys", "fd:5", 38400, 1},
      {"--node 12 --socket 5 DOOR32.SYS ann lee", "DOOR32.SYS", "fd:5", 38400, 12},
      {"--remote 9600 2 door.sys ann lee", "door.sys", "stdio", 9600, 1},
      {"--node 3 --remote 2400 1 DOOR.SYS ann lee", "DOOR.SYS", "stdio", 2400, 3},
      {"--remote 2400 1 --node 254 DOOR.SYS ann lee", "DOOR.SYS", "stdio", 2400, 254},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    CurrentScratchDirectory dir;
    for (const char* f : {"ZENDARO", "ZENDARO.INI", "ZENDARO.INS"})
      fs::copy_file(kSamples / f, dir.path() / f);
    ASSERT_EQ(MakeDropFile(c.args), 0);
    DoorFixture f;
    PosixFiles files;
    f.door->platform.files = &files;
    f.door->platform.args = {c.dropFile};
    StartUp(*f.door);
    const Session& s = f.door->session;
    EXPECT_FALSE(s.LocalMode);
    EXPECT_EQ(s.CallerFirstName, "ANN");
    EXPECT_EQ(s.CallerLastName, "Lee");
    EXPECT_FLOAT_EQ(s.SecondsLeft, 3600);
    ASSERT_EQ(f.opener.opened.size(), 1u);
    EXPECT_EQ(f.opener.opened[0].where, c.where);
    EXPECT_EQ(f.opener.opened[0].speed, c.speed);
    if (c.node) {
      EXPECT_EQ(s.NodeNumber, c.node);
    }
  }
}

// PCBOARD.SYS carries its node as one binary byte, as hosts write it.
TEST(Sample, DropFileScriptWritesTheNodeAsHostsDo) {
  for (int node : {1, 7, 32, 254}) {
    CurrentScratchDirectory dir;
    ASSERT_EQ(MakeDropFile("--node " + std::to_string(node) + " PCBOARD.SYS"), 0);
    PosixFiles files;
    const std::string bytes = ReadWholeFile(files, "PCBOARD.SYS");
    ASSERT_EQ(bytes.size(), 128u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[111]), node);
  }
  CurrentScratchDirectory dir;
  ASSERT_EQ(MakeDropFile("DOOR.SYS"), 0);
  PosixFiles files;
  EXPECT_EQ(SplitLines(ReadWholeFile(files, "DOOR.SYS")).size(), 52u);
}

TEST(Sample, DropFileScriptRefusesWhatNoHostWrites) {
  CurrentScratchDirectory dir;
  for (const char* args :
       {"--remote 2400 3 PCBOARD.SYS", "--remote fast 1 PCBOARD.SYS", "--socket 3 PCBOARD.SYS",
        "--remote 2400 1 DOOR32.SYS", "--socket", "--socket '3;x' door32.sys",
        "--socket 3 DOOR.SYS", "--node 0 PCBOARD.SYS", "--node 255 DOOR.SYS", "--node x DOOR.SYS",
        "--node", "--nodes 2 DOOR.SYS"}) {
    CurrentScratchDirectory dir;
    EXPECT_NE(MakeDropFile(std::string(args) + " 2>/dev/null"), 0) << args;
    EXPECT_TRUE(fs::is_empty(dir.path())) << args;
  }
}

TEST(Sample, InstructionsFitTheScreenWithTheirHeading) {
  PosixFiles files;
  const std::string text = ReadWholeFile(files, (kSamples / "ZENDARO.INS").string());
  const std::vector<std::string> lines = SplitLines(text);
  std::string heading;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), 79u) << "line " << i + 1 << " wraps on an 80-column screen";
    if (heading.empty() && lines[i].find_first_not_of(' ') != std::string::npos)
      heading = lines[i].substr(lines[i].find_first_not_of(' '));
  }
  ASSERT_FALSE(heading.empty());

  // Shown as the opening screens show it; the first time the door waits, the first page is
  // complete and the pause (or the last Enter) is on screen.
  DoorFixture f;
  f.Local();
  f.files.Put("ZENDARO.INS", text);
  std::vector<std::string> firstPage;
  std::pair<int, int> answeredAt{0, 0};  // each prompt is answered once
  f.keyboard.onIdle = [&] {
    const std::pair<int, int> cursor{f.screen.CursorRow(), f.screen.CursorCol()};
    const std::string row = f.screen.RowText(cursor.first);
    const bool paused = row.find(")elp? ") != std::string::npos;
    if (cursor == answeredAt || (!paused && row.find("to continue? ") == std::string::npos)) return;
    answeredAt = cursor;
    if (firstPage.empty())
      for (int r = 1; r <= 23; ++r) firstPage.push_back(f.screen.RowText(r));
    f.keyboard.PressText(paused ? "n\r" : "\r");
  };
  ClearScreen(*f.door);
  ShowTextFile(*f.door, "ZENDARO.INS");
  ASSERT_EQ(firstPage.size(), 23u);
  bool headingShown = false;
  for (const std::string& row : firstPage) headingShown |= row.find(heading) != std::string::npos;
  EXPECT_TRUE(headingShown) << "first row now: " << firstPage[0];
}

}  // namespace
}  // namespace zendaro::test
