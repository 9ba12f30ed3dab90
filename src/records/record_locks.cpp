/*
 * Takes a byte-range lock by trying and pausing in turn until it is had or the wait, which a stop
 * can shorten, runs out.
 */
#include "records/record_locks.h"

namespace zendaro {
namespace {

constexpr double kLockPollSeconds = 0.1;

}  // namespace

bool StopHasCome(StopSignals* stop) {
  return stop && stop->Requested();
}

bool LockWithin(Clock& clock, StopSignals* stop, File& file, uint64_t offset, uint64_t length,
                double waitSeconds) {
  // Time is counted in pauses: 5 seconds give 50 pauses and 51 tries, and a zero wait still tries
  // once.
  const int polls = static_cast<int>(waitSeconds / kLockPollSeconds);
  const int gracePolls = static_cast<int>(kStopGraceSeconds / kLockPollSeconds);
  int stopSeenAt = -1;
  for (int i = 0;; ++i) {
    if (file.TryLock(offset, length)) return true;
    // Only the first sighting is kept; moving it would restart the grace each round.
    if (stopSeenAt < 0 && StopHasCome(stop)) stopSeenAt = i;
    if (i >= polls || (stopSeenAt >= 0 && i - stopSeenAt >= gracePolls)) return false;
    clock.Pause(kLockPollSeconds);
  }
}

}  // namespace zendaro
