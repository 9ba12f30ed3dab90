#pragma once
// How a BBS host stops a door that outlives its caller: SIGHUP, then SIGTERM a few seconds
// later, then SIGKILL. The door must not die of the first two: it takes them as the caller's
// carrier lost, at the next safe point, so an unfinished game is settled and the drop file
// handed back before it ends. The handlers only note the signal and wake the waits (a byte on
// a self-pipe that the waits poll beside the line and the keyboard); nothing else happens in
// them, so a second signal while the door is leaving interrupts nothing. SIGPIPE is ignored:
// a write to a closed connection is a dropped carrier, seen by the line itself. SIGINT and
// SIGQUIT are taken the same way: the terminals are raw, so they only ever come from another
// process, as a request to stop.
#include <span>
#include <vector>

#include "platform/waiter.h"

namespace zendaro {

class StopSignals {
 public:
  virtual ~StopSignals() = default;
  // True once a stop signal has arrived; stays true. Never blocks.
  virtual bool Requested() = 0;
  // A descriptor that polls readable once a stop signal has arrived, or -1.
  virtual int PollFd() const = 0;
};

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
