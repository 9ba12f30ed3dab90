#pragma once
// The host's stop signals on Linux: handlers that note the signal and wake the waits through a
// self-pipe.
#include <span>
#include <vector>

#include "env/stop_signals.h"
#include "env/waiter.h"

namespace zendaro {

// The real signals. One at a time in a process: constructing it installs the handlers.
// Watched by the PollWaiter (PollWaiter::Watch), it wakes every wait.
class PosixStopSignals : public StopSignals, public WaitSource {
 public:
  // kRestore puts the dispositions from before back when it goes (for a test in a process
  // that lives on). kUntilExit keeps the handlers to the end of the process: a host's second
  // signal that comes while the door is already leaving (its write-back done, the process
  // winding down) must not turn an orderly end into death by that signal.
  enum class Lifetime { kRestore, kUntilExit };
  explicit PosixStopSignals(Lifetime lifetime = Lifetime::kRestore);
  ~PosixStopSignals() override;
  PosixStopSignals(const PosixStopSignals&) = delete;
  PosixStopSignals& operator=(const PosixStopSignals&) = delete;

  bool Requested() override;
  int PollFd() const override;
  void BeforeWait(std::vector<WaitFd>* fds) override;
  void AfterWait(std::span<const WaitFd>) override {}
  // The signal that arrived first, or 0.
  int First() const;

 private:
  Lifetime lifetime_;
};

}  // namespace zendaro
