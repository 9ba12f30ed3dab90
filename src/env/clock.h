#pragma once
// The time of day, local time, as the door sees it. Every reading the door makes goes through
// here so that tests can hold the clock still or move it by hand.
#include "base/time_of_day.h"

namespace zendaro {

class Clock {
 public:
  virtual ~Clock() = default;
  // The current local date and time. Never fails.
  virtual TimeOfDay Now() = 0;
  // Sleeps about `seconds` (short pauses of the door's own, never used to wait for input).
  virtual void Pause(double seconds) = 0;
  // The same pause, ended early once `wakeFd` polls readable (the host's stop; -1: none).
  virtual void PauseUnlessWoken(double seconds, int wakeFd) {
    (void)wakeFd;
    Pause(seconds);
  }
};

}  // namespace zendaro
