#include "console/carrier.h"

#include "base/locations.h"
#include "visit/ways_out.h"

namespace zendaro {

void CheckStop(Door& door) {
  Section section(door, location::kCheckCarrier);
  if (StopRequested(door)) {
    door.leaving.carrierLost = true;
    EndVisit(door);
  }
}

void CheckCarrier(Door& door) {
  Section section(door, location::kCheckCarrier);
  CheckStop(door);
  if (door.session.LocalMode) return;
  if (!CarrierPresent(door)) {
    door.leaving.carrierLost = true;
    EndVisit(door);
  }
}

bool StopRequested(Door& door) {
  return door.platform.stopSignals && door.platform.stopSignals->Requested();
}

bool CarrierPresent(Door& door) {
  return door.line && door.line->CarrierPresent();
}

void RaiseDtr(Door& door) {
  if (door.line) door.line->RaiseDtr();
}

}  // namespace zendaro
