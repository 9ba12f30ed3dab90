#pragma once
// How the record files lock what they share with other nodes: byte-range write locks, taken
// when several nodes share the door directory, waited for a bounded time and given up soon
// after the host's stop. Whoever builds a record object says which, as a LockPolicy; nothing
// below changes it.
#include <cstdint>
#include <functional>

#include "env/clock.h"
#include "env/files.h"
#include "env/stop_signals.h"

namespace zendaro {

// Another node's write lasts a moment; wait this long for its lock before giving up.
constexpr double kRecordLockWaitSeconds = 5.0;
// A finished game is the one thing that must not be lost to a lock held somewhere else for a
// while (a backup, an editor, a node stuck on a slow share): its settlement waits this long.
constexpr double kSettlementLockWaitSeconds = 60.0;
// Under the host's stop a wait for a lock lasts at most this long after the stop is first
// seen: the host kills the door a few seconds after its signal.
constexpr double kStopGraceSeconds = 3.0;

struct LockPolicy {
  // Several nodes share the files (the NetworkMode setting): every record write is locked.
  bool network = false;
  // How long a lock held elsewhere is waited for.
  double waitSeconds = kRecordLockWaitSeconds;
  // The host's stop, which cuts a wait short; null: nothing stops the door from outside.
  StopSignals* stop = nullptr;
  // Run when a wait is given up, before the failure (code 70) is thrown: a visit ends there
  // the way a stop ends it when the stop is what cut the wait short. Unset: the failure alone.
  std::function<void()> onGiveUp;
};

// Whether the host's stop has come (never with no stop signals).
bool StopHasCome(StopSignals* stop);

// Takes a write lock on `length` bytes of `file` from `offset`, waiting up to `waitSeconds`
// (pausing on `clock`) for another holder to let go, and once the host's stop has come at
// most kStopGraceSeconds more. False when it was not had.
bool LockWithin(Clock& clock, StopSignals* stop, File& file, uint64_t offset, uint64_t length,
                double waitSeconds);

}  // namespace zendaro
