// The end-to-end harness itself, and the built door run over it.
#include "support/pty_door.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "env/clock.h"
#include "os/system_clock.h"
#include "support/door_directory.h"
#include "support/sample_drop_file.h"

namespace zendaro::test {
namespace {

const std::vector<std::string> kEnv = {"PATH=/usr/bin:/bin", "TERM=dumb"};

TEST(PtyDoorTest, StdioLineCarriesBytesBothWaysAndHangUpEndsTheChild) {
  DoorDirectory dir;
  PtyDoor child(PtyDoor::Mode::kStdio);
  ASSERT_TRUE(child.Start(dir.path(), {}, kEnv, "/bin/cat"));
  child.Send("hello\r");
  ASSERT_TRUE(child.Expect("hello\r", 10)) << child.Output();
  EXPECT_FALSE(child.Expect("never", 0.05));
  child.HangUp();
  int status = child.WaitExit(10);
  EXPECT_NE(status, PtyDoor::kTimedOut);
  EXPECT_FALSE(child.Running());
}

TEST(PtyDoorTest, DeviceLineIsOpenedByPathWithStandardStreamsElsewhere) {
  DoorDirectory dir;
  PtyDoor child(PtyDoor::Mode::kDevice);
  // The child's standard output is not the line: only what it writes to the device arrives.
  ASSERT_TRUE(child.Start(dir.path(),
                          {"-c",
                           "echo stdout-is-elsewhere; printf 'ready>' > \"$0\"; "
                           "read reply < \"$0\"; printf \"got:$reply.\" > \"$0\"; exit 3",
                           child.SlavePath()},
                          kEnv, "/bin/sh"));
  ASSERT_TRUE(child.Expect("ready>", 10)) << child.Output();
  child.Send("yes\n");
  EXPECT_TRUE(child.Expect("got:yes.", 10)) << child.Output();
  EXPECT_EQ(child.WaitExit(10), 3);
  EXPECT_THAT(child.Output(), testing::Not(testing::HasSubstr("stdout-is-elsewhere")));
}

// Once the child is gone and its last bytes are read, a wait for more ends at once over
// every kind of line: it must not sit out its timeout on a pty whose slave the harness holds.
TEST(PtyDoorTest, AWaitAfterTheChildEndedReturnsAtOnce) {
  const struct {
    PtyDoor::Mode mode;
    const char* script;
  } cases[] = {
      {PtyDoor::Mode::kStdio, "printf bye"},
      {PtyDoor::Mode::kDevice, "printf bye > \"$0\""},
      {PtyDoor::Mode::kSocket, "printf bye >&3"},
  };
  for (const auto& c : cases) {
    DoorDirectory dir;
    PtyDoor child(c.mode);
    std::vector<std::string> args = {"-c", c.script};
    if (c.mode == PtyDoor::Mode::kDevice) args.push_back(child.SlavePath());
    ASSERT_TRUE(child.Start(dir.path(), args, kEnv, "/bin/sh"));
    EXPECT_EQ(child.WaitExit(10), 0) << c.script;
    EXPECT_TRUE(child.Expect("bye", 10)) << c.script << ": " << child.Output();
    const double start = MonotonicSeconds();
    EXPECT_FALSE(child.Expect("never", 30));
    EXPECT_EQ(child.ExpectAny({"never"}, 30), -1);
    EXPECT_LT(MonotonicSeconds() - start, 10) << c.script;
  }
}

TEST(PtyDoorTest, AChildStillRunningIsKilledWithTheHarness) {
  DoorDirectory dir;
  pid_t pid;
  {
    PtyDoor child(PtyDoor::Mode::kDevice);
    ASSERT_TRUE(child.Start(dir.path(), {"-c", "exec sleep 600"}, kEnv, "/bin/sh"));
    pid = child.pid();
    EXPECT_EQ(child.WaitExit(0.05), PtyDoor::kTimedOut);
    EXPECT_TRUE(child.Running());
  }
  EXPECT_NE(kill(pid, 0), 0) << "reaped, so no such process any more";
}

// The door with nothing to work from (the drop file it is given missing, no settings) still
// ends by itself with exit code 0, over either kind of line.
TEST(DoorEndToEndTest, EndsWithCodeZeroInAnEmptyDirectory) {
  for (auto mode : {PtyDoor::Mode::kStdio, PtyDoor::Mode::kDevice}) {
    DoorDirectory dir;
    PtyDoor door(mode);
    ASSERT_TRUE(door.Start(dir.path(), {"PCBOARD.SYS"}, kEnv));
    EXPECT_EQ(door.WaitExit(20), 0) << door.Output();
    EXPECT_FALSE(door.Running());
  }
}

void WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary) << contents;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A remote caller at 2400 on COM1 reaches the door over either kind of line, and hanging up
// while the door waits ends the visit in order: exit code 0, the drop file written back.
TEST(DoorEndToEndTest, CallerHangingUpEndsTheVisit) {
  for (auto mode : {PtyDoor::Mode::kStdio, PtyDoor::Mode::kDevice}) {
    DoorDirectory dir;
    PtyDoor door(mode);
    std::string where = mode == PtyDoor::Mode::kDevice ? door.SlavePath() : "stdio";
    WriteFile(dir.path() + "/ZENDARO.INI", "COM1 = " + where + "\r\n");
    WriteFile(dir.path() + "/ZENDARO",
              ReadFile(std::string(ZENDARO_SOURCE_DIR) + "/sample/ZENDARO"));
    WriteFile(dir.path() + "/PCBOARD.SYS", SampleDropFile().bytes);
    ASSERT_TRUE(door.Start(dir.path(), {"PCBOARD.SYS"}, kEnv));
    ASSERT_TRUE(door.Expect("Zendaro", 20)) << door.Output();
    if (mode == PtyDoor::Mode::kDevice) {
      termios t;
      int fd = open(door.SlavePath().c_str(), O_RDWR | O_NOCTTY);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(tcgetattr(fd, &t), 0);
      EXPECT_EQ(cfgetospeed(&t), B2400) << "the drop file's speed";
      EXPECT_FALSE(t.c_lflag & ICANON);
      close(fd);
    }
    door.HangUp();
    EXPECT_EQ(door.WaitExit(20), 0) << door.Output();
    EXPECT_EQ(ReadFile(dir.path() + "/PCBOARD.SYS").size(), 128u);
    EXPECT_FALSE(door.Running());
  }
}

}  // namespace
}  // namespace zendaro::test
