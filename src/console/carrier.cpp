#include "console/carrier.h"

#include "base/locations.h"
#include "visit/ways_out.h"

namespace zendaro {

void CheckCarrier(Door& door) {
  Section section(door, location::kCheckCarrier);
  if (door.session.LocalMode) return;
  if (!CarrierPresent(door)) {
    door.leaving.carrierLost = true;
    EndVisit(door);
  }
}

bool CarrierPresent(Door& door) {
  return door.line && door.line->CarrierPresent();
}

void RaiseDtr(Door& door) {
  if (door.line) door.line->RaiseDtr();
}

}  // namespace zendaro
