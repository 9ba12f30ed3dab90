#include "console/time_limit.h"

#include "base/locations.h"
#include "console/output.h"
#include "console/status_line.h"

namespace zendaro {

namespace {

struct Warning {
  float below;
  int level;
  const char* text;
};

// Most urgent first: the first row that holds and is above the level reached wins.
constexpr Warning kWarnings[] = {
    {1, 6, "CAUTION: Auto return to BBS in (0) min.!"},
    {61, 5, "CAUTION: Auto return to BBS in (1) min.!"},
    {121, 4, "CAUTION: Auto return to BBS in (2) min.!"},
    {181, 3, "CAUTION: Auto return to BBS in (3) min.!"},
    {241, 2, "CAUTION: Auto return to BBS in (4) min.!"},
    {301, 1, "CAUTION: Auto return to BBS in (5) min.!"},
};

}  // namespace

void TimeCheck(Door& door) {
  Section section(door, location::kTimeCheck);
  Session& s = door.session;
  ConsoleState& c = door.console;
  RefreshClock(door);
  const double now = door.Now();
  s.SecondsLeft -= static_cast<float>(ElapsedSeconds(s.LastTick, now));
  s.LastTick = now;
  if (ElapsedSeconds(c.LastKeyTime, now) > kKeyboardTimeout) {
    PutNewLine(door);
    PutNewLine(door);
    SelectColour(door, Colour::Red);
    QueueBell(door);
    PutNewLine(door, "Keyboard timeout!");
    throw VisitEnding{EndReason::kKeyboardTimeout};
  }
  UpdateTimeWarning(door);
  if (c.WarningPending) {
    if (c.WarningLevel == 5) {
      ShowTimeWarning(door);
    } else if (c.WarningLevel == 6) {
      ShowTimeWarning(door);
      throw VisitEnding{EndReason::kTimeUsedUp};
    }
  }
}

void UpdateTimeWarning(Door& door) {
  Section section(door, location::kUpdateTimeWarning);
  ConsoleState& c = door.console;
  for (const Warning& w : kWarnings) {
    if (door.session.SecondsLeft < w.below && w.level > c.WarningLevel) {
      c.WarningLevel = w.level;
      c.WarningText = w.text;
      c.WarningPending = true;
      return;
    }
  }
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
  c.WarningPending = false;
}

}  // namespace zendaro
