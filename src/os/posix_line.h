#pragma once
// The caller's line on Linux: a serial tty opened by path, or a descriptor handed over by the
// BBS host ("stdio": read standard input, write standard output; "fd:N": one descriptor both
// ways). Bytes pass unchanged. Writes never block for good: a line that takes nothing for
// kStuckSeconds is a device error. SIGPIPE is ignored once a line exists, so a write to a
// caller who hung up shows as carrier loss instead of killing the door (a host's SIGHUP is
// the business of stop_signals.h).
#include <sys/types.h>
#include <termios.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "env/line.h"
#include "wire/receive_buffer.h"

namespace zendaro {

class FdLine : public Line {
 public:
  enum class Kind {
    kDescriptor,  // carrier: no hang-up or end of input seen
    kDevice,      // carrier: DCD where the device has modem lines, else as kDescriptor
  };
  static constexpr double kStuckSeconds = 5.0;

  // Takes `readFd` and `writeFd` (may be the same). `owned` descriptors are closed at the
  // end; the others (standard input and output) are left open.
  FdLine(int readFd, int writeFd, Kind kind, bool owned);
  // Closes the line when it is still open. Never throws.
  ~FdLine() override;
  FdLine(const FdLine&) = delete;
  FdLine& operator=(const FdLine&) = delete;

  size_t Write(std::string_view bytes, int* error) override;
  size_t BytesWaiting() override;
  int ReadByte() override;
  bool CarrierPresent() override;
  void RaiseDtr() override;
  void Close() override;  // never throws
  int PollFd() const override { return closed_ ? -1 : ioRead_; }
  void Polled(bool ready) override;
  // DCD is read by a request of its own; nothing wakes a poll when it drops.
  bool CarrierLossWakesPoll() const override { return !modemLines_; }

  bool HasModemLines() const { return modemLines_; }
  // Bytes the line holds in memory, read or not: unread ones and a few thousand besides.
  size_t HeldBytes() const { return buffer_.Held(); }
  // How long a line may take nothing before a write gives up (tests shorten it).
  void SetStuckSeconds(double seconds) { stuckSeconds_ = seconds; }
  // A descriptor that polls readable once the host has asked the door to stop (the stop
  // signals' self-pipe; -1: none). From then on the line waits for nobody: a write it cannot
  // hand over at once is given up as if the caller had hung up (the rest dropped, all
  // reported written, CarrierPresent false), and closing a device does not wait for its
  // output to drain. The visit then ends the carrier-dropped way within moments, whatever
  // the caller's end is doing.
  void GiveUpOnStop(int stopFd) { stopFd_ = stopFd; }
  // For a device: the settings to put back when the line is closed (HUPCL is always
  // cleared in them, so closing never drops DTR and with it the caller).
  void KeepOriginalSettings(const termios& original);
  // For a descriptor that is a terminal (a host may hand the caller over on a tty still in
  // line mode, where Enter arrives as LF and every key is echoed twice): switches it to raw
  // byte-by-byte mode and puts the host's settings back, unchanged, when the line is closed.
  void MakeTerminalRaw(int fd);

 private:
  // What the line knows of its read side: nothing (look before reading), readable (a wait
  // said so: read at once), or drained (the last look found nothing more: the next wait's
  // poll tells of anything new).
  enum class Look { kUnknown, kReady, kDrained };

  // Reads whatever is there without blocking; notes a hang-up. Fill throws a read failure
  // as a DoorFailure, Receive returns its errno (0: none).
  void Fill();
  int Receive();
  // One read or write on the descriptors the line does its I/O on; sockets are asked not to
  // wait.
  ssize_t ReadSome(char* into, size_t size);
  ssize_t WriteSome(const char* from, size_t size);
  // For a descriptor handed over blocking: the terminal it is opened again, non-blocking and
  // for the line alone (the host's own descriptor keeps its flags), so neither a read nor a
  // write needs a poll first. Sockets need none: they are asked per call.
  void OpenPrivateDescriptions();
  void ClosePrivateDescriptions();
  // Waits until the line takes bytes; false when it stays stuck or hung up, or a stop is
  // pending (then the line is given up: hungUp_).
  bool WaitWritable();
  bool StopPending() const;
  bool HungUp();
  bool HangUpErrno(int err) const;

  int readFd_, writeFd_;
  Kind kind_;
  bool owned_;
  int ioRead_, ioWrite_;  // readFd_ and writeFd_, or the line's own descriptions of them
  bool modemLines_ = false;
  bool readSocket_ = false, writeSocket_ = false;
  bool readNonBlocking_ = false, writeNonBlocking_ = false;
  Look look_ = Look::kUnknown;
  double stuckSeconds_ = kStuckSeconds;
  int stopFd_ = -1;
  bool hungUp_ = false;
  bool closed_ = false;
  bool haveOriginal_ = false;
  termios original_{};
  int rawFd_ = -1;
  termios rawOriginal_{};
  ReceiveBuffer buffer_;
};

// The termios speed for `baud`: the standard rate itself, else the nearest standard rate
// above it (the highest there is for anything beyond). REQUIRES: baud > 0.
speed_t TermiosSpeed(long baud);

// The settings a serial tty gets from `base` (its current ones): raw, the speed (0 keeps
// base's), 7 or 8 data bits, no parity, one stop bit, no flow control, CLOCAL, no HUPCL.
termios SerialSettings(const termios& base, long speed, int dataBits);

// Opens a serial tty with SerialSettings. Throws DoorFailure (FailureCodeForLineErrno).
std::unique_ptr<FdLine> OpenDeviceLine(const std::string& path, long speed, int dataBits);

// Ignores SIGPIPE. Idempotent.
void PrepareLineSignals();

// Whether `fd` is a stream socket of the internet families (IPv4 or IPv6): a TCP connection.
bool IsInternetStreamSocket(int fd);

// Whether the door's standard input and output are both a terminal.
bool StandardStreamsAreTerminal();
// Writes `line` and a line end to standard error, for whoever started the door; never fails.
void WriteStandardErrorLine(std::string_view line);

// Picks the kind of line from LineSettings::where, inside the telnet and character-set
// wrappers the settings ask for (WrapCallerLine). Remembers the devices it hands out, so the
// SysOp's shell can refuse a terminal that is in fact the caller's.
class PosixLineOpener : public LineOpener {
 public:
  std::unique_ptr<Line> Open(const LineSettings& settings) override;
  // Also an "fd:N" or a device that is the same file as standard input or output.
  bool IsStandardStreams(const std::string& where) const override;
  // One of the descriptors NoteInheritedDescriptors found; without that note, any open one.
  bool IsHandedOver(int fd) const override;
  struct DeviceId {
    dev_t dev;
    ino_t ino;
    dev_t rdev;
  };
  const std::vector<DeviceId>& CallerDevices() const { return callerDevices_; }
  // Every line opened from now on gives up on its caller once `stopFd` polls readable
  // (FdLine::GiveUpOnStop).
  void GiveUpOnStop(int stopFd) { stopFd_ = stopFd; }
  // True when `fd` refers to the same file or device as one of the caller's descriptors.
  bool IsCallerDevice(int fd) const;
  // True when the character device `rdev` is one the caller is on.
  bool IsCallerTerminal(dev_t rdev) const;
  // True when `fd` is (or would be) the caller's connection: one of the caller's descriptors
  // handed out, or the same file as a line one of `wheres` (LineSettings::where) would open.
  bool WouldBeCaller(int fd, const std::vector<std::string>& wheres) const override;
  // Notes the descriptors open now, before the door opens any of its own: from then on an
  // "fd:N" line must be one of them, so a handle the host never handed over is refused
  // (EBADF) instead of taking the door's own pipe or socket as the caller. Without
  // /proc/self/fd nothing is noted and any open descriptor is taken.
  void NoteInheritedDescriptors();

 private:
  std::unique_ptr<FdLine> OpenBare(const LineSettings& settings);
  void Remember(int fd);
  std::vector<DeviceId> callerDevices_;
  int stopFd_ = -1;
  bool inheritedNoted_ = false;
  std::vector<int> inherited_;
};

}  // namespace zendaro
