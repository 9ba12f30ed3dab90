// The SysOp's options of the built door, run at a shell in a door directory: what they print,
// their exit codes, and that they leave the directory exactly as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/door_directory.h"
#include "support/run_program.h"
#include "support/sample_drop_file.h"

namespace zendaro::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// A door directory a visit could run in: had an option started one, it would have written
// the player file, the log or the error log, and rewritten the drop file.
void WriteDoorDirectory(const DoorDirectory& dir) {
  dir.Write("ZENDARO", "none\r\nno\r\nno\r\n");
  dir.Write("ZENDARO.INI", "BbsName = Test BBS\r\n");
  dir.Write("ZENDARO.INS", "How to play.\r\n");
  dir.Write("PCBOARD.SYS", SampleDropFile().Connect("Local").bytes);
}

TEST(CommandLine, OptionsPrintAndLeaveTheDirectoryAlone) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string outStart;  // "" : nothing on standard output
    std::string errStart;  // "" : nothing on standard error
  };
  const std::vector<Case> cases = {
      {{}, 2, "", "usage: zendaro [--] DROPFILE [/N]\n"},
      {{"--help"}, 0, "Zendaro 1.0, a multi-player baccarat door.\n", ""},
      {{"-h"}, 0, "Zendaro 1.0, a multi-player baccarat door.\n", ""},
      {{"--version"}, 0, "Zendaro 1.0\n", ""},
      {{"-V"}, 0, "Zendaro 1.0\n", ""},
      {{"-V", "extra"}, 2, "", "zendaro: --version takes no arguments\nusage:"},
      {{"--bogus"}, 2, "", "zendaro: unknown option --bogus\nusage: zendaro [--] DROPFILE [/N]\n"},
      {{"--bogus", "PCBOARD.SYS"}, 2, "", "zendaro: unknown option --bogus\n"},
      {{"--version", "extra"}, 2, "", "zendaro: --version takes no arguments\nusage:"},
      // A word starting with '-' is never taken for the drop file, wherever it stands.
      {{"-x"}, 2, "", "zendaro: unknown option -x\nusage:"},
      {{"-"}, 2, "", "zendaro: unknown option -\nusage:"},
      {{"-help"}, 2, "", "zendaro: unknown option -help\n"},
      {{"PCBOARD.SYS", "-N"}, 2, "", "zendaro: unknown option -N\n"},
      {{"PCBOARD.SYS", "/N", "--verbose"}, 2, "", "zendaro: unknown option --verbose\n"},
      {{"--"}, 2, "", "usage: zendaro [--] DROPFILE [/N]\n"},
      // No player file here: the listing says so and makes none.
      {{"--players"}, 1, "", "zendaro: ZENUSERS: file not found (failure 53)"},
      {{"--players", "reset", "100"}, 1, "", "zendaro: ZENUSERS: file not found (failure 53)"},
      {{"--monitor", "0"}, 2, "", "zendaro: --monitor takes one node number or none\nusage:"},
      {{"--monitor", "1", "2"}, 2, "", "zendaro: --monitor takes one node number or none\n"},
      {{"--monitor", "../x"}, 2, "", "zendaro: --monitor takes one node number or none\n"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += " " + a;
    SCOPED_TRACE("zendaro" + shown);
    DoorDirectory dir;
    WriteDoorDirectory(dir);
    const auto before = dir.Snapshot();
    ProgramResult r = RunProgram(dir.path(), c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    if (c.outStart.empty())
      EXPECT_EQ(r.out, "");
    else
      EXPECT_THAT(r.out, StartsWith(c.outStart));
    if (c.errStart.empty())
      EXPECT_EQ(r.err, "");
    else
      EXPECT_THAT(r.err, StartsWith(c.errStart));
    EXPECT_EQ(dir.Snapshot(), before);
  }
}

TEST(CommandLine, UsageErrorsEndWithTheHintAtHelp) {
  DoorDirectory dir;
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"--bogus"}}) {
    ProgramResult r = RunProgram(dir.path(), args);
    EXPECT_THAT(r.err, HasSubstr("zendaro --players [reset AMOUNT]\n"));
    EXPECT_THAT(r.err, ::testing::EndsWith("Run 'zendaro --help' for more.\n"));
  }
}

TEST(CommandLine, HelpNamesWhatTheSysOpNeeds) {
  DoorDirectory dir;
  ProgramResult r = RunProgram(dir.path(), {"--help"});
  for (const char* needed :
       {"PCBOARD.SYS", "DOOR32.SYS", "DOOR.SYS", "/N", "CallerCharset", "--monitor", "ZENDARO.INI",
        "ZENUSERS", "ZENDARO.LOG", "DoorErro.rs!", "--players", "man 6 zendaro", "SYSOP.md"})
    EXPECT_THAT(r.out, HasSubstr(needed));
}

}  // namespace
}  // namespace zendaro::test
