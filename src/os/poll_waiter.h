#pragma once
// Waiting on Linux: one poll() over every descriptor the door waits for.
#include <vector>

#include "env/waiter.h"

namespace zendaro {

// poll() on the line's and the keyboard's descriptors and those of the sources watched.
class PollWaiter : public Waiter {
 public:
  void WaitForInput(Line* line, Keyboard* keyboard, double seconds) override;
  // `source` is served by every wait from now on. REQUIRES: it outlives the waiter's use.
  void Watch(WaitSource* source) { sources_.push_back(source); }

 private:
  std::vector<WaitSource*> sources_;
  std::vector<WaitFd> extra_;
};

}  // namespace zendaro
