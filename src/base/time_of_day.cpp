/*
 * Turns a broken-down local time into seconds for arithmetic and zero-padded text for display,
 * keeping no state between calls.
 */
#include "base/time_of_day.h"

#include <cstdio>

namespace zendaro {

double SecondsSinceMidnight(const TimeOfDay& t) {
  return (t.hour * 60.0 + t.minute) * 60.0 + t.second + t.millisecond / 1000.0;
}

float CardClockValue(const TimeOfDay& t) {
  const int hundredths = t.millisecond / 10;  // the clock counts whole hundredths
  // The whole seconds of a day, at most 86399, fit a float exactly; only adding the fraction
  // rounds.
  return static_cast<float>((t.hour * 60 + t.minute) * 60 + t.second) +
         static_cast<float>(hundredths) / 100.0f;
}

static std::string Format(const char* fmt, int a, int b, int c) {
  char buf[32];
  std::snprintf(buf, sizeof buf, fmt, a, b, c);
  return buf;
}

std::string DateText(const TimeOfDay& t) {
  return Format("%02d-%02d-%04d", t.month, t.day, t.year);
}
std::string TimeText(const TimeOfDay& t) {
  return Format("%02d:%02d:%02d", t.hour, t.minute, t.second);
}
std::string HourMinuteText(const TimeOfDay& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", t.hour, t.minute);
  return buf;
}

double ElapsedSeconds(double earlier, double later) {
  double d = later - earlier;
  // From 86390 to 10 the difference is -86380, and a day added gives 20; equal times give 0.
  if (later < earlier) d += 86400.0;
  return d;
}

}  // namespace zendaro
