/*
 * Turns a stop signal or a lost carrier into a thrown VisitEnding, with the plain queries below
 * supplying the answers.
 */
#include "console/carrier.h"

#include "env/line.h"
#include "env/stop_signals.h"

namespace zendaro {

void CheckStop(Door& door) {
  if (StopRequested(door)) throw VisitEnding{EndReason::kHostStop};
}

void CheckCarrier(Door& door) {
  // Comes first, so when both hold the visit ends as kHostStop and not kCallerGone.
  CheckStop(door);
  if (door.session.LocalMode) return;
  if (!CarrierPresent(door)) throw VisitEnding{EndReason::kCallerGone};
}

bool StopRequested(Door& door) {
  return door.platform.stopSignals && door.platform.stopSignals->Requested();
}

int StopPollFd(Door& door) {
  return door.platform.stopSignals ? door.platform.stopSignals->PollFd() : -1;
}

bool CarrierPresent(Door& door) {
  return door.line && door.line->CarrierPresent();
}

}  // namespace zendaro
