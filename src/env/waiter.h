#pragma once
// Blocking until something can happen: the door's waits call this between passes instead of
// spinning, so an idle node costs next to nothing.
#include <span>
#include <vector>

namespace zendaro {

class Keyboard;
class Line;

// A descriptor a wait watches besides the line and the keyboard, and what it was found ready
// for when the wait ended.
struct WaitFd {
  int fd = -1;
  bool read = false;   // wanted: readable (a hang-up or an error counts as readable)
  bool write = false;  // wanted: writable
  bool readable = false;
  bool writable = false;
};

// Something with descriptors of its own that the waits serve on the way (the monitor socket).
class WaitSource {
 public:
  virtual ~WaitSource() = default;
  // Before each wait: does what is due without blocking and adds the descriptors it wants
  // watched (none: it costs the wait nothing).
  virtual void BeforeWait(std::vector<WaitFd>* fds) = 0;
  // After each wait, with the descriptors it added and what they were found ready for.
  virtual void AfterWait(std::span<const WaitFd> fds) = 0;
  // Asked after BeforeWait: seconds until the source has something to do that no descriptor
  // will wake it for (a time-out of its own); negative when there is none.
  virtual double SecondsUntilDue() const { return -1; }
};

class Waiter {
 public:
  virtual ~Waiter() = default;
  // Blocks until a byte may be waiting on `line` or a key on `keyboard` (either may be null),
  // or `seconds` have passed, whichever comes first; at once when `line` already holds a
  // byte not yet read. The whole of `seconds` is slept when nothing comes: the caller asks
  // for as long as nothing of its own is due. Spurious early returns are allowed.
  virtual void WaitForInput(Line* line, Keyboard* keyboard, double seconds) = 0;
};

}  // namespace zendaro
