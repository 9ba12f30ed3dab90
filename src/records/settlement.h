#pragma once
// Settling the visit's game once: the player records (Score) and the three-line entry of the
// game log "ZENDARO.LOG". Returns to its caller; the visit flow goes on to the rankings.
#include "door/door.h"

namespace zendaro {

void SettleGame(Door& door);

}  // namespace zendaro
