#include "os/posix_stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace zendaro {

namespace {

// The signals that end a visit the way a lost carrier does.
constexpr int kStopSignals[] = {
    SIGHUP,   // the host, or the terminal the door runs in, hung up
    SIGTERM,  // the host (or a connection helper) stops the door
    // Never typed: every terminal the door reads is raw, so a key is a key. When another
    // process sends them, they too ask the door to stop, and it stops the orderly way.
    SIGINT,
    SIGQUIT,
};
constexpr size_t kStopSignalCount = std::size(kStopSignals);

volatile sig_atomic_t g_first = 0;
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[kStopSignalCount];
struct sigaction g_previousPipe;

void OnStopSignal(int sig) {
  int saved = errno;
  if (!g_first) g_first = sig;
  if (g_pipe[1] >= 0) {
    char byte = 1;
    // The pipe is non-blocking: once full, the waits have plenty to wake on.
    ssize_t ignored = ::write(g_pipe[1], &byte, 1);
    (void)ignored;
  }
  errno = saved;
}

}  // namespace

PosixStopSignals::PosixStopSignals(Lifetime lifetime) : lifetime_(lifetime) {
  g_first = 0;
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
  struct sigaction sa = {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : kStopSignals) sigaddset(&sa.sa_mask, sig);
  // Calls under way go on (a write-back is never cut short); poll() still wakes early.
  sa.sa_flags = SA_RESTART;
  for (size_t i = 0; i < kStopSignalCount; ++i) sigaction(kStopSignals[i], &sa, &g_previous[i]);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &g_previousPipe);
}

PosixStopSignals::~PosixStopSignals() {
  // The handler may still run, so its pipe stays open with it.
  if (lifetime_ == Lifetime::kUntilExit) return;
  for (size_t i = 0; i < kStopSignalCount; ++i) sigaction(kStopSignals[i], &g_previous[i], nullptr);
  sigaction(SIGPIPE, &g_previousPipe, nullptr);
  for (int& fd : g_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

bool PosixStopSignals::Requested() {
  return g_first != 0;
}

int PosixStopSignals::PollFd() const {
  return g_pipe[0];
}

void PosixStopSignals::BeforeWait(std::vector<WaitFd>* fds) {
  if (g_pipe[0] >= 0) fds->push_back({g_pipe[0], true, false, false, false});
}

int PosixStopSignals::First() const {
  return g_first;
}

}  // namespace zendaro
