#pragma once
// The SysOp's command interpreter on Linux. It runs on the SysOp's terminal (/dev/tty) and
// never on the caller's line: when the controlling terminal is missing, or is the very
// device the caller is on, nothing runs. The interpreter is executed directly (an absolute
// path, or a name looked up on PATH) with nothing but its name as argv[0]; no command text
// is ever built. The local console is suspended around it.
#include <string>

#include "platform/local_console.h"
#include "platform/posix_line.h"
#include "platform/shell.h"

namespace zendaro {

class PosixShell : public Shell {
 public:
  // Both may be null (nothing to suspend; no caller's devices to keep clear of); both must
  // remain live while the shell is.
  PosixShell(LocalConsole* console, const PosixLineOpener* opener)
      : console_(console), opener_(opener) {}
  // An empty `interpreter` means $SHELL when that is an absolute path, else /bin/sh
  // (ChooseInterpreter). The console, when there is one, is suspended while the interpreter
  // runs and resumed after it; when nothing can run it is left alone.
  void RunInteractive(const std::string& interpreter) override;

  // The program to execute for `interpreter`, or "" when it is not acceptable (a relative
  // path with a slash). Names without a slash are left for the PATH search.
  static std::string Choose(const std::string& interpreter, const char* shellVariable);
  // How the last run went: true when the interpreter was started.
  bool LastRunStarted() const { return started_; }

 private:
  LocalConsole* console_;
  const PosixLineOpener* opener_;
  bool started_ = false;
};

}  // namespace zendaro
