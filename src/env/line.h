#pragma once
// The caller's connection: a serial tty with a modem, or a descriptor the BBS host hands over
// (standard input and output, a socket, a pty). Bytes pass unchanged in both directions.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/telnet_mode.h"

namespace zendaro {

class Line {
 public:
  virtual ~Line() = default;
  // Sends bytes in order. Returns how many were handed over; all of them unless the device
  // failed, in which case the rest is unsent and `*error` (when given) holds the door's
  // failure code for what the device said (base/failure.h: 57 for a device I/O error). A far
  // end that has gone is not a failure: the bytes are dropped, all are reported written, and
  // CarrierPresent() is false from then on. Never blocks for good: a line that takes nothing
  // for a few seconds is a failed device (57). REQUIRES: not closed.
  // The door gathers what one screen or prompt sends and hands it over in one call (up to a
  // few KiB), so each call is one flush of its output: that is what a failure interrupts.
  virtual size_t Write(std::string_view bytes, int* error) = 0;
  // Received bytes not yet read. Never blocks. A line may answer from its last look at the
  // device (the last read, or the last wait told of in Polled) without looking again: bytes
  // that arrive later show once a wait on PollFd() has found them.
  virtual size_t BytesWaiting() = 0;
  // The oldest received byte, or -1 when none is waiting. Never blocks.
  virtual int ReadByte() = 0;
  // DCD on a modem line; "far end still there" on anything else: no hang-up or end of input
  // seen by the last look at the device or the last write.
  virtual bool CarrierPresent() = 0;
  // Raises DTR, keeping the other modem-control lines; a no-op where there are none.
  virtual void RaiseDtr() = 0;
  // Releases the device. Never throws. Later calls but RaiseDtr and CarrierPresent are not
  // allowed.
  virtual void Close() = 0;
  // A descriptor that polls readable when a byte (or a hang-up) arrives, or -1.
  virtual int PollFd() const = 0;
  // Whoever polls PollFd() says what it found: `ready` when the descriptor was readable or
  // hung up. Until the line next reads, that is what it knows of the device, so the checks
  // that follow a wait (bytes waiting, the carrier) cost no look of their own.
  virtual void Polled(bool ready) { (void)ready; }
  // Whether a lost carrier wakes a poll on PollFd() (a hang-up, an end of input). A modem's
  // DCD on a line kept local does not: whoever waits on such a line looks at the carrier
  // itself now and then.
  virtual bool CarrierLossWakesPoll() const { return true; }
};

struct LineSettings {
  std::string where;  // "stdio", "fd:N" or a device path
  long speed = 0;     // 0: leave the speed as it is
  int dataBits = 8;
  TelnetMode telnet = TelnetMode::kAuto;
  bool utf8Caller = false;  // the caller's terminal is UTF-8, not code page 437
};

// Opens the caller's line. Throws DoorFailure when it cannot be opened.
class LineOpener {
 public:
  virtual ~LineOpener() = default;
  virtual std::unique_ptr<Line> Open(const LineSettings& settings) = 0;
  // Whether the line `where` names is the door's own standard input or output, which then is
  // the caller's and no terminal for the SysOp.
  virtual bool IsStandardStreams(const std::string& where) const { return where == "stdio"; }
  // Whether descriptor `fd` is one the door was started with (a host's hand-over), as far as
  // the opener can tell.
  virtual bool IsHandedOver(int fd) const { return fd >= 0; }
  // Whether descriptor `fd` is (or would be) the caller's connection, the line being one of
  // `wheres` (LineSettings::where): nothing meant for the SysOp is written on it then.
  virtual bool WouldBeCaller(int fd, const std::vector<std::string>& wheres) const {
    (void)fd;
    (void)wheres;
    return false;
  }
};

}  // namespace zendaro
