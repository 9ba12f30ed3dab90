/*
 * Forks a function onto a pty slave and gathers what it prints until it ends. The parent
 * alternates short reads of the master with non-blocking waits on the child's pid.
 */
#include "support/terminal_child.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zendaro::test {

pid_t StartOnTerminal(PtyPair& pty, const std::function<int()>& body) {
  std::string slave = pty.slavePath();
  pid_t pid = fork();
  if (pid == 0) {
    close(pty.master());  // only the parent plays the terminal's user
    setsid();
    // The slave becomes the controlling terminal because a session leader opens it, so setsid must
    // come first.
    int fd = open(slave.c_str(), O_RDWR);
    dup2(fd, 0);
    dup2(fd, 1);
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    // Curses programs would prefer these variables to the terminal's own size.
    unsetenv("LINES");
    unsetenv("COLUMNS");
    _exit(body());
  }
  return pid;
}

int AwaitTerminalChild(PtyPair& pty, pid_t pid, std::string* output,
                       const std::function<void(const std::string&)>& onOutput) {
  int status = 0;
  // 400 rounds of up to 25 ms give the ten-second bound.
  for (int i = 0; i < 400; ++i) {
    *output += pty.ReadMaster(1 << 20, 0.025);
    if (onOutput) onOutput(*output);
    // After the reap, one more read picks up output written since the last one.
    if (waitpid(pid, &status, WNOHANG) == pid) {
      *output += pty.ReadMaster(1 << 20, 0.025);
      return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
    }
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return 98;
}

int RunOnTerminal(PtyPair& pty, const std::function<int()>& body, std::string* output,
                  const std::function<void(const std::string&)>& onOutput) {
  return AwaitTerminalChild(pty, StartOnTerminal(pty, body), output, onOutput);
}

}  // namespace zendaro::test
