#pragma once
// Running the command interpreter for the SysOp, on the local terminal (never the caller's
// line), and waiting for it to end.
#include <string>
#include <string_view>

namespace zendaro {

class Shell {
 public:
  virtual ~Shell() = default;
  // Runs `interpreter` interactively with no command and waits for it. Failures to start it
  // are reported on the local terminal by the interpreter's own absence, not thrown.
  virtual void RunInteractive(const std::string& interpreter) = 0;
};

// The one rule for which interpreter the SysOp gets: `setting` when given, else
// `shellVariable` ($SHELL) when it is an absolute path, else /bin/sh. Only an absolute $SHELL
// counts: the environment comes from whatever started the door, and a relative path would
// depend on the directory the door happens to run in.
std::string ChooseInterpreter(std::string_view setting, std::string_view shellVariable);

}  // namespace zendaro
