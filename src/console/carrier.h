#pragma once
// The caller's carrier. CheckCarrier runs before every write to the line and on every idle
// pass of the input waits; a lost carrier ends the visit through EndVisit. Nothing here
// touches the line in LocalMode.
#include "door/door.h"

namespace zendaro {

// Ends the visit (EndVisit, which does not return) when the carrier is gone.
void CheckCarrier(Door& door);
bool CarrierPresent(Door& door);
void RaiseDtr(Door& door);

}  // namespace zendaro
