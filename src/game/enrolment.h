#pragma once
// A first-time Score caller: welcome, the $100 start, the playable and stop-total answers, the
// new player record, the caller's side of the Game. Returns; the opponent choice follows.
#include "door/door.h"

namespace zendaro {

void EnrolNewPlayer(Door& door);

}  // namespace zendaro
