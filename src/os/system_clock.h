#pragma once
// The system's clocks: the time of day for the door, and a clock that never steps for
// bounding real waits.
#include "env/clock.h"

namespace zendaro {

// Seconds on a clock that never steps (for bounding real waits, not for the time of day).
double MonotonicSeconds();

// The system clock.
class SystemClock : public Clock {
 public:
  TimeOfDay Now() override;
  void Pause(double seconds) override;
  void PauseUnlessWoken(double seconds, int wakeFd) override;
};

}  // namespace zendaro
