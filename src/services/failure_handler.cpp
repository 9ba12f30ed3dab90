/*
 * Stores the failure in door.failure before leaving, because EndVisit decides from there whether
 * the error log is due.
 */
#include "services/failure_handler.h"

#include "console/output.h"
#include "session/visit.h"

namespace zendaro {

void HandleFailure(Door& door, const DoorFailure& failure) {
  door.failure.pending = true;
  door.failure.code = failure.code;
  // The failure's own location wins; failLocation is the fallback, then cleared for the next
  // failure.
  door.failure.location =
      failure.location != kNoLocation ? failure.location : door.failure.failLocation;
  door.failure.failLocation = kNoLocation;
  door.failure.handling = true;
  LeaveDoor(door);
  EndVisit(door);
}

void AppendErrorLog(Door& door) { door.failure.errorLogWritten = true; }

}  // namespace zendaro
