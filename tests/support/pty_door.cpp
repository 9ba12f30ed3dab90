#include "support/pty_door.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "env/clock.h"
#include "os/posix_shell.h"
#include "os/system_clock.h"

namespace zendaro::test {

PtyDoor::PtyDoor(Mode mode) : mode_(mode) {
  if (mode_ != Mode::kSocket) return;
  tcp_ = std::make_unique<LoopbackConnection>();
  if (tcp_->ok()) fcntl(tcp_->client(), F_SETFL, fcntl(tcp_->client(), F_GETFL) | O_NONBLOCK);
}

int PtyDoor::CallerFd() const {
  return tcp_ ? tcp_->client() : pty_.master();
}

PtyDoor::~PtyDoor() {
  if (Running()) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  if (pidFd_ >= 0) ::close(pidFd_);
}

bool PtyDoor::Start(const std::string& directory, const std::vector<std::string>& args,
                    const std::vector<std::string>& environment, const std::string& binary) {
  if (tcp_ ? !tcp_->ok() : !pty_.ok()) return false;
  if (pid_ > 0) return false;
  const int socketEnd = tcp_ ? tcp_->server() : -1;
  // Everything the child needs is made before fork: after it only async-signal-safe calls.
  std::vector<std::string> argStore;
  argStore.push_back(binary);
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore = environment;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string slave = pty_.slavePath();

  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    setsid();
    // The socket takes its number first: /dev/null opened before it could land on that very
    // number (free in a parent whose other threads open and close descriptors) and be closed
    // over it below.
    if (mode_ == Mode::kSocket) {
      if (socketEnd == kSocketFd) {
        fcntl(socketEnd, F_SETFD, 0);  // dup2 onto itself would keep close-on-exec
      } else if (dup2(socketEnd, kSocketFd) < 0) {
        _exit(126);
      }
    }
    int devNull = ::open("/dev/null", O_RDWR);
    if (mode_ == Mode::kStdio) {
      // Opened without O_NOCTTY by a session leader: it becomes the controlling terminal.
      int fd = ::open(slave.c_str(), O_RDWR);
      if (fd < 0) _exit(126);
      dup2(fd, 0);
      dup2(fd, 1);
      if (fd > 1) ::close(fd);
    } else {
      dup2(devNull, 0);
      dup2(devNull, 1);
    }
    int err = stderrPath_.empty()
                  ? devNull
                  : ::open(stderrPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    dup2(err < 0 ? devNull : err, 2);
    if (devNull > 2) ::close(devNull);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (chdir(directory.c_str()) != 0) _exit(126);
    execve(binary.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  pid_ = pid;
  pidFd_ = OpenPidFd(pid);
  // Only the child holds the door's end: its exit closes the connection.
  if (tcp_) ::close(tcp_->TakeServer());
  return true;
}

bool PtyDoor::Reap(bool wait) {
  if (exited_) return true;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid_, &status, wait ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == pid_) {
    exited_ = true;
    status_ = status;
    // The slave this process held would keep the master from ever reporting a hang-up, and
    // a wait for more output from a child already gone would then last its whole timeout.
    pty_.ReleaseSlave();
  }
  return exited_;
}

bool PtyDoor::Pump(double seconds) {
  int master = CallerFd();
  struct pollfd fds[2];
  int n = 0;
  if (master >= 0) fds[n++] = {master, POLLIN, 0};
  if (pidFd_ >= 0 && !exited_) fds[n++] = {pidFd_, POLLIN, 0};
  // Without a pidfd the wait is cut into short slices so the child's end is noticed.
  int ms = seconds <= 0 ? 0 : static_cast<int>(seconds * 1000) + 1;
  if (pidFd_ < 0 && ms > 20) ms = 20;
  int rc = poll(fds, n, ms);
  bool gotBytes = false;
  if (rc > 0 && master >= 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    for (;;) {
      char buf[4096];
      ssize_t got = ::read(master, buf, sizeof buf);
      if (got > 0) {
        output_.append(buf, static_cast<size_t>(got));
        gotBytes = true;
        continue;
      }
      break;  // EAGAIN, or EIO while no slave is open
    }
  }
  Reap(false);
  return gotBytes || !exited_;
}

bool PtyDoor::Expect(const std::string& text, double timeoutSeconds) {
  double deadline = MonotonicSeconds() + timeoutSeconds;
  for (;;) {
    size_t at = output_.find(text, searchFrom_);
    if (at != std::string::npos) {
      searchFrom_ = at + text.size();
      return true;
    }
    double left = deadline - MonotonicSeconds();
    if (left <= 0) return false;
    bool more = Pump(left);
    if (!more && exited_) {
      at = output_.find(text, searchFrom_);
      if (at == std::string::npos) return false;
    }
  }
}

int PtyDoor::ExpectAny(const std::vector<std::string>& texts, double timeoutSeconds,
                       std::string* before) {
  double deadline = MonotonicSeconds() + timeoutSeconds;
  for (;;) {
    size_t best = std::string::npos;
    int found = -1;
    for (size_t i = 0; i < texts.size(); ++i) {
      size_t at = output_.find(texts[i], searchFrom_);
      if (at < best) {
        best = at;
        found = static_cast<int>(i);
      }
    }
    if (found >= 0) {
      if (before) *before = output_.substr(searchFrom_, best - searchFrom_);
      searchFrom_ = best + texts[found].size();
      return found;
    }
    double left = deadline - MonotonicSeconds();
    if (left <= 0) return -1;
    if (!Pump(left) && exited_) return -1;
  }
}

void PtyDoor::Send(const std::string& bytes) {
  WriteAll(CallerFd(), bytes);
}

size_t PtyDoor::Offer(const std::string& bytes) {
  const ssize_t n = tcp_ ? ::send(CallerFd(), bytes.data(), bytes.size(), MSG_DONTWAIT)
                         : ::write(CallerFd(), bytes.data(), bytes.size());
  return n > 0 ? static_cast<size_t>(n) : 0;
}

void PtyDoor::HangUp() {
  if (tcp_) {
    tcp_->CloseClient();
  } else {
    pty_.CloseMaster();
  }
}

int PtyDoor::ExitCode() const {
  if (WIFEXITED(status_)) return WEXITSTATUS(status_);
  if (WIFSIGNALED(status_)) return 128 + WTERMSIG(status_);
  return kTimedOut;
}

int PtyDoor::WaitExitUnread(double timeoutSeconds) {
  if (pid_ <= 0) return kTimedOut;
  const double deadline = MonotonicSeconds() + timeoutSeconds;
  while (!Reap(false)) {
    const double left = deadline - MonotonicSeconds();
    if (left <= 0) return kTimedOut;
    struct pollfd p = {pidFd_, POLLIN, 0};
    const int ms = static_cast<int>(left * 1000) + 1;
    poll(&p, pidFd_ >= 0 ? 1 : 0, pidFd_ >= 0 ? ms : std::min(ms, 20));
  }
  return ExitCode();
}

int PtyDoor::WaitExit(double timeoutSeconds) {
  if (pid_ <= 0) return kTimedOut;
  double deadline = MonotonicSeconds() + timeoutSeconds;
  while (!Reap(false)) {
    double left = deadline - MonotonicSeconds();
    if (left <= 0) return kTimedOut;
    Pump(left);
  }
  // Whatever the child wrote last.
  while (CallerFd() >= 0 && Pump(0)) {
  }
  return ExitCode();
}

}  // namespace zendaro::test
