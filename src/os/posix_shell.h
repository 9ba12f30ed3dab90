#pragma once
// The SysOp's command interpreter on Linux. It runs on the SysOp's terminal (/dev/tty) and
// never on the caller's line: when the controlling terminal is missing, or is the very
// device the caller is on, nothing runs. The interpreter is executed directly (an absolute
// path, or a name looked up on PATH) with nothing but its name as argv[0]; no command text
// is ever built. The local console is suspended around it.
//
// The interpreter runs as a job of its own (its own process group, in front on the terminal).
// A stop signal while it runs (the host hanging up on the door) is a hang-up for the SysOp's
// shell too: the shell's group and the job in front on the terminal get SIGHUP, then SIGTERM
// 0.4 s later, then SIGKILL 0.4 s after that, until the shell has ended; the door then
// goes on, so its own way out (settling the game, handing the drop file back) comes well
// before a host's own SIGKILL.
#include <sys/types.h>

#include <string>

#include "env/local_console.h"
#include "env/shell.h"
#include "env/stop_signals.h"
#include "os/posix_line.h"

namespace zendaro {

// A descriptor that polls readable once process `pid` (a child of this one) has ended, so a
// wait for it can sleep beside other descriptors; -1 where the kernel has none to give.
int OpenPidFd(pid_t pid);

class PosixShell : public Shell {
 public:
  // Any may be null (nothing to suspend; no caller's devices to keep clear of; nothing stops
  // the shell but its own end); all must remain live while the shell is.
  PosixShell(LocalConsole* console, const PosixLineOpener* opener, StopSignals* stops = nullptr)
      : console_(console), opener_(opener), stops_(stops) {}
  // An empty `interpreter` means $SHELL when that is an absolute path, else /bin/sh
  // (ChooseInterpreter). The console, when there is one, is suspended while the interpreter
  // runs and resumed after it; when nothing can run, or a stop signal came before, it is
  // left alone.
  void RunInteractive(const std::string& interpreter) override;

  // The program to execute for `interpreter`, or "" when it is not acceptable (a relative
  // path with a slash). Names without a slash are left for the PATH search.
  static std::string Choose(const std::string& interpreter, const char* shellVariable);
  // How the last run went: true when the interpreter was started.
  bool LastRunStarted() const { return started_; }

 private:
  // Waits for the interpreter `pid` to end; on a stop signal ends it (see above).
  void AwaitInterpreter(pid_t pid, int tty);

  LocalConsole* console_;
  const PosixLineOpener* opener_;
  StopSignals* stops_;
  bool started_ = false;
};

}  // namespace zendaro
