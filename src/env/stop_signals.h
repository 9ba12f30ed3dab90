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

namespace zendaro {

class StopSignals {
 public:
  virtual ~StopSignals() = default;
  // True once a stop signal has arrived; stays true. Never blocks.
  virtual bool Requested() = 0;
  // A descriptor that polls readable once a stop signal has arrived, or -1.
  virtual int PollFd() const = 0;
};

}  // namespace zendaro
