#include "console/carrier.h"
#include "console/output.h"
#include "services/failure_handler.h"
#include "session/visit.h"

namespace zendaro {

void LeaveDoor(Door& door) {
  Section section(door, 10410);
  EndVisit(door);
}

void EndVisit(Door& door) {
  Section section(door, 10420);
  if (door.failure.pending && !door.failure.errorLogWritten) AppendErrorLog(door);
  // Once only: a failure cut short an earlier pass of the exit, which runs again.
  if (!door.session.LocalMode && door.line && door.session.PortOpen) {
    door.session.PortOpen = false;
    door.line->Close();
    RaiseDtr(door);
  }
  throw VisitEnded{0};
}

}  // namespace zendaro
