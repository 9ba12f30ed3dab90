#pragma once
// The opening of a visit: banner, title, the instructions and results offers; then the
// shuffle line and the choice between playing for time or for score.
#include "door/door.h"

namespace zendaro {

void ShowOpeningScreens(Door& door);  // sets ListFromDate
StakeMode ChooseStake(Door& door);

}  // namespace zendaro
