#pragma once
// Running the command interpreter for the SysOp, on the local terminal (never the caller's
// line), and waiting for it to end.
#include <string>

namespace zendaro {

class Shell {
 public:
  virtual ~Shell() = default;
  // Runs `interpreter` interactively with no command and waits for it. Failures to start it
  // are reported on the local terminal by the interpreter's own absence, not thrown.
  virtual void RunInteractive(const std::string& interpreter) = 0;
};

}  // namespace zendaro
