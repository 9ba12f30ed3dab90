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
  if (!door.session.LocalMode && door.line) {
    door.line->Close();
    RaiseDtr(door);
  }
  throw VisitEnded{0};
}

}  // namespace zendaro
