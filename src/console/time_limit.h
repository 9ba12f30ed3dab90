#pragma once
// The caller's time: charging elapsed time (across midnight), the 300-second keyboard
// time-out, and the six warnings of the last five minutes. TimeCheck ends the visit after the
// time-out's text (VisitEnding{kKeyboardTimeout}) and after the last warning
// (VisitEnding{kTimeUsedUp}).
#include "door/door.h"

namespace zendaro {

void TimeCheck(Door& door);
// TimeCheck's charge alone: the time since LastTick off SecondsLeft; returns the clock
// reading charged up to. The input waits charge so when a byte or key ends a block, as a
// TimeCheck in the moment before it came would have.
double ChargeTime(Door& door);
void UpdateTimeWarning(Door& door);
void ShowTimeWarning(Door& door);

constexpr double kKeyboardTimeout = 300.0;

// What the TimeCheck that chooses a warning does with it.
enum class WarningShown {
  kLater,      // at the next reply or key, so it does not break into a line of output
  kNow,        // the last minute: at once
  kNowAndEnd,  // the time is used up: at once, then the visit ends
};

// A warning is chosen at the first TimeCheck that finds SecondsLeft below `below`.
struct TimeWarning {
  float below;
  int level;
  const char* text;
  WarningShown shown;
};

// Most urgent first: the first row that holds and is above the level reached wins. The waits
// aim at the same rows, so each warning falls due at the TimeCheck it would have without them.
inline constexpr TimeWarning kTimeWarnings[] = {
    {1, 6, "CAUTION: Auto return to BBS in (0) min.!", WarningShown::kNowAndEnd},
    {61, 5, "CAUTION: Auto return to BBS in (1) min.!", WarningShown::kNow},
    {121, 4, "CAUTION: Auto return to BBS in (2) min.!", WarningShown::kLater},
    {181, 3, "CAUTION: Auto return to BBS in (3) min.!", WarningShown::kLater},
    {241, 2, "CAUTION: Auto return to BBS in (4) min.!", WarningShown::kLater},
    {301, 1, "CAUTION: Auto return to BBS in (5) min.!", WarningShown::kLater},
};

// The warnings cover the caller's last this many whole minutes: minutes the SysOp gives that
// lift the time back to it or above have the warnings given again as it runs down.
inline constexpr float kWarnedMinutes = 5;

// Seconds from `now` (seconds since midnight) until the next TimeCheck that would do
// something: the keyboard time-out passed, or SecondsLeft below the next warning's row (the
// last of them the time used up). Each is aimed `margin` past, so the TimeCheck that wakes
// there finds it passed; one already passed is due in `margin`. Never more than the time-out.
double SecondsUntilTimeCheckDue(Door& door, double now, double margin);

}  // namespace zendaro
