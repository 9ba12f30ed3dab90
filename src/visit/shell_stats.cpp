#include "visit/shell_stats.h"

#include "base/locations.h"
#include "base/text.h"
#include "console/output.h"
#include "console/status_line.h"
#include "env/local_console.h"
#include "env/shell.h"
#include "formats/drop_file.h"
#include "visit/settings.h"
#include "visit/sysop_keys.h"

namespace zendaro {

namespace {

// A whole number in the door's form: one space in front, or the minus sign in its place.
std::string WholeNumber(long long value) {
  return (value < 0 ? "" : " ") + std::to_string(value);
}

constexpr size_t kStatusWidth = 79;

}  // namespace

std::string UserStatsRow24(Door& door) {
  const Session& s = door.session;
  const std::string before = "  User's name: ";
  // The password's place holds as many asterisks as its field is wide; it is never shown.
  // DOOR32.SYS and DOOR.SYS give the number as text, or not at all.
  std::string recordNumber;
  if (s.DropFileKind == DropFileKind::kPcBoard) {
    recordNumber = WholeNumber(DropFileInteger(s.DropFile.userRecordNumber));
  } else if (s.UserRecordNumber) {
    recordNumber = WholeNumber(*s.UserRecordNumber);
  }
  const std::string after =
      "    Record number:" + recordNumber + "    Password: " + std::string(12, '*');
  size_t room =
      kStatusWidth > before.size() + after.size() ? kStatusWidth - before.size() - after.size() : 0;
  return before + s.CallerName.substr(0, room) + after;
}

std::string UserStatsRow25(Door& door) {
  const Session& s = door.session;
  // Only PCBOARD.SYS has a download allowance.
  std::string allowance;
  if (s.DropFileKind == DropFileKind::kPcBoard)
    allowance = WholeNumber(1024LL * DropFileInteger(s.DropFile.downloadAllowance));
  float minutes = WholeMinutes(s.SecondsLeft);
  return "  Allowed download bytes:" + allowance + "  " + "Time left:" + FormatNumber(minutes) +
         " min.  (Alt-!) returns?";
}

void ShowUserStats(Door& door) {
  Section section(door, location::kEndVisit);
  ShowStatusOverlay(door, Overlay::kUserStats, UserStatsRow24(door), UserStatsRow25(door));
}

void ShellToDos(Door& door) {
  Section section(door, location::kEndVisit);
  Session& s = door.session;
  LocalScreen& screen = door.screen();
  PutNewLine(door);
  SelectColour(door, Colour::Green);
  PutNewLine(door, door.settings.SysOpFirstName + " has dropped to DOS, please wait ... ");
  // Lets the caller's terminal show the message before the SysOp's screen goes away.
  FlushAndPause(door, 0.25);
  {
    Section display(door, location::kDisplays);
    const std::string blank(79, ' ');
    screen.SetScrollRegion(1, 25);
    WriteStatusRow(door, 24, 1, kLocalGrey, blank);
    WriteStatusRow(door, 25, 1, kLocalGrey, blank);
    screen.MoveCursor(24, 1);
    screen.NewLine();
    screen.SetAttribute(kLocalWhite);
    screen.Write("Just type EXIT to return to " + s.DoorName + ".");
    screen.NewLine();
    // The hint stands on the terminal when the shell takes it over (and gives it back).
    if (door.platform.console) door.platform.console->Present();
    if (door.platform.shell) door.platform.shell->RunInteractive(ShellInterpreter(door));
    screen.SetScrollRegion(1, 23);
    screen.ClearRegion();
  }
  // The caller waited for the SysOp, not the other way round.
  door.console.LastKeyTime = door.Now();
  door.console.StatusOverlay = true;
  RedrawStatus(door);
  SelectColour(door, Colour::White);
  door.console.LocalColour = kLocalWhite;
  PutNewLine(door, "I'm back! Thanks for waiting, " + s.CallerFirstName + "!");
  RestoreOverlayColour(door);
}

}  // namespace zendaro
