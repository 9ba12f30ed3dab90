#pragma once
// The time of day, local time, as the door sees it. Every reading the door makes goes through
// here so that tests can hold the clock still or move it by hand.
#include <string>

namespace zendaro {

struct TimeOfDay {
  int year = 1989, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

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

// Seconds since midnight with millisecond resolution (the time accounting's clock).
double SecondsSinceMidnight(const TimeOfDay& t);
// The card draw's clock value: (h*60+m)*60+s + hundredths/100 as a 32-bit real.
float CardClockValue(const TimeOfDay& t);
std::string DateText(const TimeOfDay& t);        // "mm-dd-yyyy"
std::string TimeText(const TimeOfDay& t);        // "hh:mm:ss"
std::string HourMinuteText(const TimeOfDay& t);  // "hh:mm"
// Elapsed seconds from `earlier` to `later`, both seconds since midnight; adds 86400 when
// midnight passed in between.
double ElapsedSeconds(double earlier, double later);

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
