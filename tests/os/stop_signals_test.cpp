// The host's stop signals: noted, never fatal, and they wake a wait at once. Each case runs in
// a child process, since it installs process-wide handlers and sends itself signals.
#include "env/stop_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "env/clock.h"
#include "env/waiter.h"
#include "os/poll_waiter.h"
#include "os/posix_stop_signals.h"
#include "os/system_clock.h"

namespace zendaro {
namespace {

// The child's exit code, or 100 + the signal that killed it.
int InChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(StopSignals, EachStopSignalIsNotedAndWakesTheWait) {
  for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(sig);
    EXPECT_EQ(InChild([sig] {
                PosixStopSignals stop;
                PollWaiter waiter;
                waiter.Watch(&stop);
                if (stop.Requested()) return 1;
                raise(sig);
                raise(SIGTERM);  // a second one while leaving changes nothing
                if (!stop.Requested() || stop.First() != sig) return 2;
                // The wait would take a second; the signal's byte ends it at once, every time.
                for (int i = 0; i < 3; ++i) {
                  double start = MonotonicSeconds();
                  waiter.WaitForInput(nullptr, nullptr, 1.0);
                  if (MonotonicSeconds() - start > 0.5) return 3;
                }
                return 0;
              }),
              0);
  }
}

TEST(StopSignals, AWriteToAClosedConnectionIsNoSignal) {
  EXPECT_EQ(InChild([] {
              PosixStopSignals stop;
              int fds[2];
              if (pipe(fds) != 0) return 1;
              close(fds[0]);
              if (write(fds[1], "x", 1) != -1) return 2;  // EPIPE, and still alive
              return stop.Requested() ? 3 : 0;
            }),
            0);
}

TEST(StopSignals, TheDispositionsGoBackWhenItGoesUnlessKeptToTheEnd) {
  EXPECT_EQ(InChild([] {
              { PosixStopSignals stop; }
              raise(SIGTERM);
              return 0;
            }),
            100 + SIGTERM);
  // The door's own: a host's SIGTERM while the process winds down is still only noted.
  EXPECT_EQ(InChild([] {
              { PosixStopSignals stop(PosixStopSignals::Lifetime::kUntilExit); }
              raise(SIGTERM);
              raise(SIGHUP);
              return 0;
            }),
            0);
}

}  // namespace
}  // namespace zendaro
