#pragma once
// Runs a program to its end with its standard output and error captured: the door's options,
// run by the SysOp at a shell, and the tools the tests call.
//
//   ProgramResult r = RunProgram(dir, {"--version"});
//   EXPECT_EQ(r.exitCode, 0);
//   EXPECT_EQ(r.out, "Zendaro 1.0\n");
//
// No sleeps: the run polls the pipes and the child until it ends or `timeoutSeconds` (a
// safety bound only) passes, when the child is killed.
#include <string>
#include <vector>

namespace zendaro::test {

struct ProgramResult {
  static constexpr int kTimedOut = -1000;
  int exitCode = kTimedOut;  // 128 + the signal when a signal ended it
  std::string out, err;
};

// Runs `binary` in `directory` with `args` (after the program name), standard input
// /dev/null and exactly the environment `environment`.
ProgramResult RunProgram(const std::string& directory, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment = {"PATH=/usr/bin:/bin"},
                         const std::string& binary = ZENDARO_BINARY, double timeoutSeconds = 20);

}  // namespace zendaro::test
