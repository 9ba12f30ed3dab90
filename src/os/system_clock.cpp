/*
 * Supplies local wall time and pauses, timing the wakeable pause on the monotonic clock so a
 * changed system date cannot stretch it.
 */
#include "os/system_clock.h"

#include <poll.h>
#include <sys/time.h>
#include <time.h>

#include <cerrno>
#include <cmath>

namespace zendaro {

double MonotonicSeconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

TimeOfDay SystemClock::Now() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  struct tm local;
  localtime_r(&tv.tv_sec, &local);
  TimeOfDay t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  // A leap second's 60 is held to 59.
  t.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  t.millisecond = static_cast<int>(tv.tv_usec / 1000);
  return t;
}

void SystemClock::PauseUnlessWoken(double seconds, int wakeFd) {
  if (wakeFd < 0) return Pause(seconds);
  // The fixed end keeps signals from lengthening the pause.
  const double end = MonotonicSeconds() + seconds;
  for (double left = seconds; left > 0; left = end - MonotonicSeconds()) {
    struct pollfd p = {wakeFd, POLLIN, 0};
    // Rounded up so a last 0.0004 s waits 1 ms instead of spinning on a zero timeout.
    const int rc = poll(&p, 1, static_cast<int>(std::ceil(left * 1000.0)));
    if (rc > 0 || (rc < 0 && errno != EINTR)) return;
  }
}

void SystemClock::Pause(double seconds) {
  if (seconds <= 0) return;
  struct timespec ts;
  ts.tv_sec = static_cast<time_t>(seconds);
  ts.tv_nsec = static_cast<long>((seconds - static_cast<double>(ts.tv_sec)) * 1e9);
  // A signal leaves the unslept rest in ts for the next pass.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

}  // namespace zendaro
