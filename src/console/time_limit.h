#pragma once
// The caller's time: charging elapsed time (across midnight), the 300-second keyboard
// time-out, and the six warnings of the last five minutes. TimeCheck may end the visit
// through LeaveDoor.
#include "door/door.h"

namespace zendaro {

void TimeCheck(Door& door);
void UpdateTimeWarning(Door& door);
void ShowTimeWarning(Door& door);

constexpr double kKeyboardTimeout = 300.0;

}  // namespace zendaro
