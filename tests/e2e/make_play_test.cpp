// "make play" as a new SysOp meets it: the door alone is built (a machine without the test
// framework can play), and without a terminal it says so before building anything.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/door_directory.h"

namespace zendaro::test {
namespace {

namespace fs = std::filesystem;

// Runs `command` from the source directory with no terminal and nothing inherited from an
// outer make; its exit status and everything it printed.
int RunShell(const std::string& command, const fs::path& outputFile, std::string* output) {
  const std::string line = "cd '" + std::string(ZENDARO_SOURCE_DIR) +
                           "' && env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL " + command +
                           " </dev/null >'" + outputFile.string() + "' 2>&1";
  const int status = std::system(line.c_str());
  std::ifstream in(outputFile);
  std::stringstream text;
  text << in.rdbuf();
  *output = text.str();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MakePlay, WithoutATerminalItSaysSoBeforeBuildingAnything) {
  DoorDirectory scratch;
  const fs::path out = scratch.path();
  const fs::path build = out / "build";
  std::string output;
  const int code =
      RunShell("make play BUILD='" + build.string() + "' JOBS=2", out / "out.txt", &output);
  EXPECT_NE(code, 0);
  EXPECT_THAT(output, testing::HasSubstr("a local visit needs a terminal")) << output;
  EXPECT_FALSE(fs::exists(build)) << output;
}

TEST(MakePlay, TheDoorConfiguresWithoutTheTestFramework) {
  DoorDirectory scratch;
  const fs::path out = scratch.path();
  const fs::path build = out / "build";
  std::string output;
  ASSERT_EQ(RunShell("cmake -S . -B '" + build.string() + "' -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON",
                     out / "configure.txt", &output),
            0)
      << output;
  ASSERT_EQ(RunShell("cmake --build '" + build.string() + "' --target help", out / "targets.txt",
                     &output),
            0)
      << output;
  EXPECT_THAT(output, testing::HasSubstr("... zendaro\n")) << output;
  EXPECT_THAT(output, testing::Not(testing::HasSubstr("zendaro_unit_tests"))) << output;
  EXPECT_THAT(output, testing::Not(testing::HasSubstr("zendaro_e2e_tests"))) << output;
}

}  // namespace
}  // namespace zendaro::test
