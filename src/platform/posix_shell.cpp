#include "platform/posix_shell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zendaro {

std::string ChooseInterpreter(std::string_view setting, std::string_view shellVariable) {
  if (!setting.empty()) return std::string(setting);
  if (!shellVariable.empty() && shellVariable[0] == '/') return std::string(shellVariable);
  return "/bin/sh";
}

std::string PosixShell::Choose(const std::string& interpreter, const char* shellVariable) {
  const std::string chosen = ChooseInterpreter(interpreter, shellVariable ? shellVariable : "");
  if (chosen.find('/') != std::string::npos && chosen[0] != '/') return "";
  return chosen;
}

namespace {

// The controlling terminal's device number (0: none). /dev/tty itself only names "the
// controlling terminal", so its own device number cannot be compared with the caller's.
dev_t ControllingTerminal() {
  std::ifstream in("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t end = stat.rfind(')');  // the command name may hold spaces and parentheses
  if (end == std::string::npos) return 0;
  std::istringstream fields(stat.substr(end + 1));
  std::string state;
  long ppid = 0, pgrp = 0, session = 0;
  unsigned long ttyNr = 0;
  if (!(fields >> state >> ppid >> pgrp >> session >> ttyNr)) return 0;
  return makedev((ttyNr >> 8) & 0xfff, (ttyNr & 0xff) | ((ttyNr >> 12) & 0xfff00));
}

}  // namespace

void PosixShell::RunInteractive(const std::string& interpreter) {
  started_ = false;
  std::string program = Choose(interpreter, std::getenv("SHELL"));
  if (program.empty()) return;
  int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return;
  dev_t terminal = ControllingTerminal();
  if (!isatty(tty) || terminal == 0 ||
      (opener_ && (opener_->IsCallerDevice(tty) || opener_->IsCallerTerminal(terminal)))) {
    ::close(tty);
    return;
  }

  // As system() does: the door itself ignores the keyboard's signals meant for the child.
  struct sigaction ignore = {}, oldInt, oldQuit;
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  if (console_) console_->Suspend();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(tty, STDIN_FILENO);
    dup2(tty, STDOUT_FILENO);
    dup2(tty, STDERR_FILENO);
    // The door's own dispositions are not the interpreter's.
    for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGHUP, SIGTERM}) signal(sig, SIG_DFL);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    execvp(program.c_str(), argv);
    _exit(127);
  }
  if (pid > 0) {
    started_ = true;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // An interpreter with job control may leave its own group in front; take the terminal
    // back so the door's reads do not stop it.
    if (tcgetpgrp(tty) != getpgrp() && tcgetsid(tty) == getsid(0)) {
      sigset_t block, old;
      sigemptyset(&block);
      sigaddset(&block, SIGTTOU);
      sigprocmask(SIG_BLOCK, &block, &old);
      tcsetpgrp(tty, getpgrp());
      sigprocmask(SIG_SETMASK, &old, nullptr);
    }
  }
  ::close(tty);
  if (console_) console_->Resume();
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
}

}  // namespace zendaro
