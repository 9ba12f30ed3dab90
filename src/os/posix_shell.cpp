#include "os/posix_shell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "os/system_clock.h"

namespace zendaro {

int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

std::string PosixShell::Choose(const std::string& interpreter, const char* shellVariable) {
  std::string chosen = ChooseInterpreter(interpreter, shellVariable ? shellVariable : "");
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

// How long a stopped shell is given after each of SIGHUP and SIGTERM: a host sends its own
// SIGKILL some seconds after its first signal, and the door's way out comes after the shell.
// Both graces together stay under a second, so a stop ends the visit within one even when the
// interpreter takes no notice of the first two signals.
constexpr int kStopGraceMs = 400;

// Puts the caller's process group in front on terminal `tty`. Asked from what may be a
// background group: SIGTTOU must not stop it.
void BringToFront(int tty) {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &old);
  tcsetpgrp(tty, getpgrp());
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// Reaps `pid` when it has ended.
bool Reaped(pid_t pid) {
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  return r == pid || (r < 0 && errno == ECHILD);
}

// Blocks until `pid` has ended (true, reaped), `stopFd` is readable (false) or `timeoutMs`
// passed (false; -1: no limit). Without a pidfd the wait is cut into short slices.
bool AwaitEnd(pid_t pid, int pidFd, int stopFd, int timeoutMs) {
  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    if (Reaped(pid)) return true;
    int left = -1;
    if (timeoutMs >= 0) {
      struct timespec now;
      clock_gettime(CLOCK_MONOTONIC, &now);
      const long spent =
          (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
      if (spent >= timeoutMs) return false;
      left = static_cast<int>(timeoutMs - spent);
    }
    if (pidFd < 0 && (left < 0 || left > 50)) left = 50;
    struct pollfd fds[2];
    nfds_t n = 0;
    if (pidFd >= 0) fds[n++] = {pidFd, POLLIN, 0};
    if (stopFd >= 0) fds[n++] = {stopFd, POLLIN, 0};
    const int rc = poll(fds, n, left);
    if (rc > 0 && stopFd >= 0 && (fds[n - 1].revents & POLLIN)) return Reaped(pid);
  }
}

// `sig` to the shell's group and to the job it has in front on the terminal (a shell with job
// control runs each job as a group of its own), as a terminal's hang-up reaches both.
void SignalShell(pid_t pid, int tty, int sig) {
  kill(-pid, sig);
  const pid_t front = tcgetpgrp(tty);
  if (front > 0 && front != pid && front != getpgrp()) kill(-front, sig);
  // A stopped job takes neither SIGHUP nor SIGTERM until it runs again.
  if (sig != SIGKILL) {
    kill(-pid, SIGCONT);
    if (front > 0 && front != pid && front != getpgrp()) kill(-front, SIGCONT);
  }
}

}  // namespace

void PosixShell::AwaitInterpreter(pid_t pid, int tty) {
  const int pidFd = OpenPidFd(pid);
  const int stopFd = stops_ ? stops_->PollFd() : -1;
  bool ended = false;
  while (!ended) {
    ended = AwaitEnd(pid, pidFd, stopFd, -1);
    if (!ended && stops_ && stops_->Requested()) break;
  }
  for (int sig : {SIGHUP, SIGTERM, SIGKILL}) {
    if (ended) break;
    SignalShell(pid, tty, sig);
    ended = AwaitEnd(pid, pidFd, -1, sig == SIGKILL ? -1 : kStopGraceMs);
  }
  if (pidFd >= 0) ::close(pidFd);
}

void PosixShell::RunInteractive(const std::string& interpreter) {
  started_ = false;
  std::string program = Choose(interpreter, std::getenv("SHELL"));
  if (program.empty()) return;
  if (stops_ && stops_->Requested()) return;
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

  // The terminal goes to the shell's own group only when the door has it in front.
  const bool inFront = tcgetpgrp(tty) == getpgrp();
  if (console_) console_->Suspend();
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    if (inFront) BringToFront(tty);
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
    // Also here: the signals below must find the group even before the child has run.
    setpgid(pid, pid);
    AwaitInterpreter(pid, tty);
    // An interpreter with job control may leave its own group in front; take the terminal
    // back so the door's reads do not stop it.
    if (tcgetpgrp(tty) != getpgrp() && tcgetsid(tty) == getsid(0)) BringToFront(tty);
  }
  ::close(tty);
  if (console_) console_->Resume();
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
}

}  // namespace zendaro
