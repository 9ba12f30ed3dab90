#pragma once
// The caller's time: charging elapsed time (across midnight), the 300-second keyboard
// time-out, and the six warnings of the last five minutes. TimeCheck ends the visit after the
// time-out's text (VisitEnding{kKeyboardTimeout}) and after the last warning
// (VisitEnding{kTimeUsedUp}).
#include "door/door.h"

namespace zendaro {

void TimeCheck(Door& door);
void UpdateTimeWarning(Door& door);
void ShowTimeWarning(Door& door);

constexpr double kKeyboardTimeout = 300.0;

}  // namespace zendaro
