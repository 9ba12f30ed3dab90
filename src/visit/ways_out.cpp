#include "visit/ways_out.h"

#include "base/locations.h"
#include "console/carrier.h"
#include "console/output.h"
#include "records/drop_file_io.h"
#include "records/settlement.h"
#include "visit/failure_handler.h"

namespace zendaro {

namespace {

// Lines this long fill the row on their own; centring them would only wrap them.
constexpr size_t kWidestCentred = 79;

void ShowFarewell(Door& door) {
  const Session& s = door.session;
  const std::string& bbs = door.settings.BbsName;
  const std::string part = PartOfDay(door);
  const std::string whole =
      "Have a good " + part + ", " + s.CallerFirstName + ". Returning to " + bbs + " ...";
  const std::string indent = whole.size() < kWidestCentred ? CentreNext(door, whole) : "";
  SelectColour(door, Colour::White);
  PutText(door, indent + "Have a good " + part + ", ");
  SelectColour(door, Colour::Red);
  PutText(door, s.CallerFirstName);
  SelectColour(door, Colour::White);
  PutText(door, ". Returning to ");
  SelectColour(door, Colour::Blue);
  PutText(door, bbs);
  SelectColour(door, Colour::White);
  PutNewLine(door, " ...");
}

// The caller is gone: tell the SysOp, hand the drop file back and settle what was left open.
void CarrierDroppedExit(Door& door) {
  LeavingState& l = door.leaving;
  if (!l.carrierMessageShown) {
    l.carrierMessageShown = true;
    SelectColour(door, Colour::Red);
    ShowLocalLine(door, "");
    if (!l.sysOpReturned)
      ShowLocalLine(door, "Carrier dropped! Returning to " + door.settings.BbsName + " ...");
  }
  RewriteDropFileAfterCarrierLoss(door);
  // Also after the SysOp's return key: a caller lost while its message went out, before the
  // key settled, must not lose the game. Settlement runs once in a visit, so a game the key
  // has settled already is left as it is.
  if (door.session.Game.inProgress == 1) SettleGame(door);
}

}  // namespace

std::string PartOfDay(Door& door) {
  Section section(door, location::kDisplays);
  // Compared as text, which for hh:mm:ss is the order of the day. Noon itself belongs to
  // the afternoon.
  const std::string now = TimeText(door.clock().Now());
  if (now < "12:00:00") return "morning";
  if (now <= "18:00:00") return "afternoon";
  return "evening";
}

void RewriteDropFileAfterCarrierLoss(Door& door) {
  Section section(door, location::kLeaveDoor);
  LeavingState& l = door.leaving;
  l.begun = true;
  if (l.dropFileRewritten) return;
  l.dropFileRewritten = true;
  WriteDropFile(door);
}

void LeaveDoor(Door& door) {
  Section section(door, location::kLeaveDoor);
  LeavingState& l = door.leaving;
  l.begun = true;
  // Once the caller is gone the carrier-dropped exit hands the drop file back itself.
  if (!l.carrierLost) {
    if (!l.dropFileWritten) {
      l.dropFileWritten = true;
      WriteDropFile(door);
    }
    if (!l.sysOpReturned && !l.farewellShown) {
      l.farewellShown = true;
      PutNewLine(door);
      ShowFarewell(door);
    }
  }
  EndVisit(door);
}

void EndVisit(Door& door) {
  Section section(door, location::kEndVisit);
  LeavingState& l = door.leaving;
  l.begun = true;
  AppendErrorLog(door);
  // A local visit has no line, and a line that never opened has no carrier to lose; but a
  // host that stops the door means the caller is gone whatever the line says.
  const bool hasLine = !door.session.LocalMode && door.line;
  const bool stopped = StopRequested(door);
  if (stopped) l.carrierLost = true;
  if (hasLine || stopped) {
    if (hasLine && !l.lineReleased) {
      // What was gathered for a caller still there goes out before the line is let go.
      if (l.carrierLost) {
        DiscardOutput(door);
      } else {
        FlushOutput(door);
      }
      l.lineReleased = true;
      door.session.PortOpen = false;
      door.line->Close();
      // The modem keeps the call for the BBS.
      RaiseDtr(door);
    }
    // A carrier seen lost once counts as lost even if it is back now: the drop file must
    // still go back and an open game still be settled.
    if (hasLine && !l.carrierLost && !CarrierPresent(door)) l.carrierLost = true;
    if (l.carrierLost) CarrierDroppedExit(door);
  }
  throw VisitEnded{0};
}

}  // namespace zendaro
