#pragma once
// The local date and time as the door sees it, and the texts and sums made of it: the status
// line's clock, the log's dates, the time accounting.
#include <string>

namespace zendaro {

struct TimeOfDay {
  int year = 1989, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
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

}  // namespace zendaro
