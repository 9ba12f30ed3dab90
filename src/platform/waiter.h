#pragma once
// Blocking until something can happen: the door's waits call this between passes instead of
// spinning, so an idle node costs next to nothing.
#include "platform/keyboard.h"
#include "platform/line.h"

namespace zendaro {

class Waiter {
 public:
  virtual ~Waiter() = default;
  // Blocks until a byte may be waiting on `line` or a key on `keyboard` (either may be null),
  // or `seconds` have passed, whichever comes first; at once when `line` already holds a
  // byte not yet read. Spurious early returns are allowed.
  virtual void WaitForInput(Line* line, Keyboard* keyboard, double seconds) = 0;
};

// poll() on the line's and the keyboard's descriptors.
class PollWaiter : public Waiter {
 public:
  void WaitForInput(Line* line, Keyboard* keyboard, double seconds) override;
};

}  // namespace zendaro
