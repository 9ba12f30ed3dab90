/*
 * Charges the passing time to the caller and turns a low balance or a silent keyboard into
 * warnings and the end of the visit. TimeCheck drives it: it charges, tests the idle time, then
 * has UpdateTimeWarning choose a warning, which is shown at once or left pending in ConsoleState.
 * SecondsUntilTimeCheckDue forecasts the next such event from the same table without changing any
 * state.
 */
#include "console/time_limit.h"

#include <algorithm>

#include "base/locations.h"
#include "base/time_of_day.h"
#include "console/output.h"
#include "console/status_line.h"

namespace zendaro {

void TimeCheck(Door& door) {
  Section section(door, location::kTimeCheck);
  ConsoleState& c = door.console;
  RefreshClock(door);
  const double now = ChargeTime(door);
  if (ElapsedSeconds(c.LastKeyTime, now) > kKeyboardTimeout) {
    PutNewLine(door);
    PutNewLine(door);
    SelectColour(door, Colour::Red);
    QueueBell(door);
    PutNewLine(door, "Keyboard timeout!");
    throw VisitEnding{EndReason::kKeyboardTimeout};
  }
  UpdateTimeWarning(door);
  if (!c.WarningPending) return;
  for (const TimeWarning& w : kTimeWarnings) {
    // A kLater warning falls through the loop and stays pending: 100 seconds left gives level 4,
    // which waits, while 60 gives level 5, shown here.
    if (w.level != c.WarningLevel || w.shown == WarningShown::kLater) continue;
    ShowTimeWarning(door);
    if (w.shown == WarningShown::kNowAndEnd) throw VisitEnding{EndReason::kTimeUsedUp};
    return;
  }
}

double ChargeTime(Door& door) {
  Session& s = door.session;
  const double now = door.Now();
  s.SecondsLeft -= static_cast<float>(ElapsedSeconds(s.LastTick, now));
  // Moving LastTick along with the charge keeps any interval from being charged twice.
  s.LastTick = now;
  return now;
}

void UpdateTimeWarning(Door& door) {
  Section section(door, location::kUpdateTimeWarning);
  ConsoleState& c = door.console;
  for (const TimeWarning& w : kTimeWarnings) {
    // The level only rises here. A drop from 310 seconds to 100 goes straight to level 4, and
    // levels 1 to 3 are then passed over.
    if (door.session.SecondsLeft < w.below && w.level > c.WarningLevel) {
      c.WarningLevel = w.level;
      c.WarningText = w.text;
      c.WarningPending = true;
      return;
    }
  }
}

double SecondsUntilTimeCheckDue(Door& door, double now, double margin) {
  const ConsoleState& c = door.console;
  // Already past (a SysOp's key took a minute since the last TimeCheck): due at once.
  const double idle = ElapsedSeconds(c.LastKeyTime, now);
  double due = std::max(0.0, kKeyboardTimeout - idle) + margin;
  // What TimeCheck would have charged by then, the same way it charges: from LastTick.
  const double left = door.session.SecondsLeft - ElapsedSeconds(door.session.LastTick, now);
  for (const TimeWarning& w : kTimeWarnings) {
    // The nearest event wins. With 250 seconds left, level 1 reached and 100 seconds idle, the
    // time-out is 200 away but the 241 row only 9, so the result is 9 plus margin.
    if (w.level > c.WarningLevel) due = std::min(due, std::max(0.0, left - w.below) + margin);
  }
  return due;
}

void ShowTimeWarning(Door& door) {
  Section section(door, location::kShowTimeWarning);
  ConsoleState& c = door.console;
  if (!c.WarningPending) return;
  PutNewLine(door);
  SelectColour(door, Colour::Red);
  QueueBell(door);
  PutNewLine(door, c.WarningText);
  c.WarningText.clear();
  // Cleared after the output, so a warning whose output throws is still pending.
  c.WarningPending = false;
}

}  // namespace zendaro
