/*
 * Lets the SysOp steer a running visit from the local keyboard: change the caller's time, flip two
 * drop-file flags, call up help, blank the local screen or send the caller back to the BBS.
 * Start-up binds the handlers before it sets the first key mode; from then on the key traps call
 * them. They share the Door, changing its session and console state and drawing on the local
 * screen. The F7 handler alone here does not return: it throws a VisitEnding that RunVisit catches
 * and hands to TakeWayOut.
 */
#include "visit/sysop_keys.h"

#include "base/locations.h"
#include "base/text.h"
#include "console/chat.h"
#include "console/output.h"
#include "console/status_line.h"
#include "console/time_limit.h"
#include "env/keyboard.h"
#include "visit/failure_handler.h"
#include "visit/shell_stats.h"

namespace zendaro {

// Both rows must fit the 79 columns ShowStatusOverlay blanks: this one has 78 characters, the next
// 77.
const char* const kKeyHelpRow24 =
    " (F1)=Add Time  (F2)=Sub Time  (F4)=Printer Toggle  (F5)=Page Bell  (F6)=Shell";
const char* const kKeyHelpRow25 =
    "  (F7)=PCBoard  (F8)=User Stats  (F9)=Display  (F10)=Chat    (Alt-!) returns?";

namespace {

constexpr unsigned char kTempTimeColour = 0x1E;  // yellow on blue

// Sets the remembered colour and the screen's attribute together, so that the two do not drift
// apart.
void SetLocalColour(Door& door, unsigned char colour) {
  door.console.LocalColour = colour;
  door.screen().SetAttribute(colour);
}

// F1 and F2: the minute on row 1 of the session area, over whatever stood there.
void ChangeTime(Door& door, int minutes) {
  Section section(door, location::kEndVisit);
  LocalScreen& screen = door.screen();
  Session& s = door.session;
  SavedCursor saved(screen);
  screen.MoveCursor(1, 1);
  // Both counts move by the same amount: F1 adds 60 seconds and 1 credit minute, F2 takes the same
  // away.
  s.SecondsLeft += 60.0f * static_cast<float>(minutes);
  s.CreditMinutes += static_cast<float>(minutes);
  // Taken after the change, so the minute F1 has just added can itself lift the time out of the
  // warning range. F2 never resets the warnings.
  float left = WholeMinutes(s.SecondsLeft);
  // Back above the warning range: the warnings are given again as the time runs down.
  if (minutes > 0 && left >= kWarnedMinutes && door.console.WarningLevel > 0)
    door.console.WarningLevel = 0;
  // Set on the screen alone: LocalColour never holds this passing colour.
  screen.SetAttribute(kTempTimeColour);
  screen.Write("Temp time remaining:" + FormatNumber(left) + " min.");
  screen.NewLine();
  SetLocalColour(door, kLocalMagenta);
}

// F4 and F5. A flag the BBS left in neither form counts as off.
bool ToggleFlag(Door& door, std::string& flag, const char* onMessage, const char* offMessage) {
  Section section(door, location::kEndVisit);
  bool on = flag != kFlagOn;
  flag = on ? kFlagOn : kFlagOff;
  LocalScreen& screen = door.screen();
  SetLocalColour(door, kLocalWhite);
  screen.NewLine();
  screen.Write(on ? onMessage : offMessage);
  screen.NewLine();
  return on;
}

}  // namespace

// Each handler keeps a plain pointer to the door, so the door must stay where it is for as long as
// the keys are bound.
void BindSysOpKeys(Door& door) {
  Door* d = &door;
  door.traps.Bind(TrapKey::kF1, [d] { AddMinute(*d); });
  door.traps.Bind(TrapKey::kF2, [d] { SubtractMinute(*d); });
  door.traps.Bind(TrapKey::kF3, [d] { ShowKeyHelp(*d); });
  door.traps.Bind(TrapKey::kF4, [d] { TogglePrinter(*d); });
  door.traps.Bind(TrapKey::kF5, [d] { TogglePageBell(*d); });
  door.traps.Bind(TrapKey::kF6, [d] { ShellToDos(*d); });
  door.traps.Bind(TrapKey::kF7, [d] { SysOpReturn(*d); });
  door.traps.Bind(TrapKey::kF8, [d] { ShowUserStats(*d); });
  door.traps.Bind(TrapKey::kF9, [d] { ToggleDisplay(*d); });
  door.traps.Bind(TrapKey::kF10, [d] { StartChat(*d); });
  door.traps.Bind(TrapKey::kAlt1, [d] { RedrawStatus(*d); });
}

void AddMinute(Door& door) {
  ChangeTime(door, 1);
}
void SubtractMinute(Door& door) {
  ChangeTime(door, -1);
}

void RestoreOverlayColour(Door& door) {
  SetLocalColour(door, door.session.DropFile.graphicsMode == "Y" ? kLocalMagenta : kLocalGrey);
}

void ShowStatusOverlay(Door& door, Overlay overlay, const std::string& row24,
                       const std::string& row25) {
  LocalScreen& screen = door.screen();
  {
    SavedCursor saved(screen);
    Section display(door, location::kDisplays);
    const std::string blank(79, ' ');
    screen.SetScrollRegion(1, 25);
    WriteStatusRow(door, 24, 1, kStatusWhite, blank);
    WriteStatusRow(door, 25, 1, kStatusWhite, blank);
    // Written over the blanks, so a row shorter than what stood there leaves no remains of it.
    WriteStatusRow(door, 24, 1, kStatusWhite, row24);
    WriteStatusRow(door, 25, 1, kStatusWhite, row25);
    screen.SetScrollRegion(1, 23);
    door.traps.SetOverlay(overlay);
  }
  RestoreOverlayColour(door);
  door.console.StatusOverlay = true;
}

void ShowKeyHelp(Door& door) {
  Section section(door, location::kEndVisit);
  ShowStatusOverlay(door, Overlay::kKeyHelp, kKeyHelpRow24, kKeyHelpRow25);
}

void TogglePrinter(Door& door) {
  ToggleFlag(door, door.session.DropFile.PrinterFlag, "(Printer is on)", "(Printer is off)");
}

void TogglePageBell(Door& door) {
  // ToggleFlag returns the new state, so the bell sounds only when it is switched on.
  if (ToggleFlag(door, door.session.DropFile.PageBellFlag, "(Page bell on)", "(Page bell off)"))
    door.keyboard().Beep();
}

void SysOpReturn(Door& door) {
  Section section(door, location::kReturnKey);
  door.console.PendingColour.clear();
  // A failure under the message is the visit's, reported here: nothing the key interrupted
  // may take it for its own.
  try {
    PutNewLine(door);
    PutNewLine(door);
    // Tells TakeWayOut to leave out the farewell and the carrier-dropped line. It is set before
    // the message, so it holds even if sending the text fails.
    door.leaving.sysOpReturned = true;
    SelectColour(door, Colour::Red);
    const Settings& settings = door.settings;
    PutText(door, settings.SysOpFirstName == "The" && settings.SysOpLastName == "SysOp"
                      ? std::string("The SysOp")
                      : settings.SysOpFirstName);
    SelectColour(door, Colour::White);
    PutText(door, " has returned you back to ");
    SelectColour(door, Colour::Cyan);
    PutText(door, settings.BbsName);
    SelectColour(door, Colour::White);
    PutNewLine(door, " ...");
    // The caller reads why before the settlement, which may wait for another node's lock.
    CommitPoint(door);
  } catch (const DoorFailure& failure) {
    HandleFailure(door, failure);
  }
  // Reached after a handled failure too, unless the handler itself throws. A VisitEnding thrown
  // inside the try is not caught there and keeps its own reason.
  throw VisitEnding{EndReason::kSysOpReturn};
}

void ToggleDisplay(Door& door) {
  Section section(door, location::kDisplayKey);
  Session& s = door.session;
  LocalScreen& screen = door.screen();
  if (!s.DisplayOn) {
    s.DisplayOn = true;
    RedrawStatus(door);
    ShowLocalLine(door, "(Screen Display On)");
    ShowLocalLine(door, "");
  } else {
    s.DisplayOn = false;
    // Opened to all 25 rows before the clearing, so that the status rows 24 and 25 lie inside the
    // region as well.
    screen.SetScrollRegion(1, 25);
    screen.ClearAll();
  }
}

}  // namespace zendaro
