#include "visit/ways_out.h"

#include "base/locations.h"
#include "console/carrier.h"
#include "console/output.h"
#include "env/clock.h"
#include "env/line.h"
#include "game/rankings.h"
#include "game/settlement.h"
#include "visit/failure_handler.h"
#include "visit/session_drop_file.h"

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
  PutNewLine(door);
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

bool CallerGone(EndReason reason) {
  return reason == EndReason::kCallerGone || reason == EndReason::kHostStop;
}

class WayOut {
 public:
  WayOut(Door& door, EndReason reason) : door_(door), callerGone_(CallerGone(reason)) {}

  bool callerGone() const { return callerGone_; }
  void CallerIsGone() { callerGone_ = true; }

  // Runs one step in section `location`. A failure ends the step alone: the first of the
  // visit is reported (and logged at the end); a caller found gone in the step, or under its
  // report, leaves the rest of the way to the carrier-dropped steps.
  template <typename F>
  void Step(int location, F&& step) {
    try {
      try {
        Section section(door_, location);
        step();
      } catch (const DoorFailure& failure) {
        if (door_.failure.pending) {
          door_.failure.Forget();
        } else {
          ReportFailure(door_, failure);
        }
      }
    } catch (const VisitEnding& ending) {
      // What the unwinding left for a failure's report belongs to nothing now.
      door_.failure.Forget();
      if (CallerGone(ending.reason)) callerGone_ = true;
    }
  }

  void SettleOpenGame() {
    Step(location::kVisit, [&] {
      if (door_.session.Game.inProgress) SettleGame(door_);
    });
  }

  // A Score game settled, here or before the visit came this way, has its top ten posted
  // whether or not the caller reached the closing screen that posts it.
  void PostTopTen() {
    const Door& d = door_;
    if (d.settled && d.session.StakeMode == StakeMode::kScore && !d.topTenWritten)
      Step(location::kVisit, [&] { RewriteTopTen(door_); });
  }

  // WriteDropFile itself hands nothing back before the drop file was read.
  void HandBackDropFile() {
    Step(location::kLeaveDoor, [&] { WriteDropFile(door_); });
  }

 private:
  Door& door_;
  bool callerGone_;
};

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

void TakeWayOut(Door& door, EndReason reason) {
  // The unwinding that brought the visit here left its section behind for a failure's
  // report; the steps below are sections of their own.
  door.failure.Forget();
  WayOut way(door, reason);
  Session& s = door.session;

  // A losing caller could otherwise erase a game by letting the time run out.
  const bool settles = reason == EndReason::kSysOpReturn || reason == EndReason::kKeyboardTimeout ||
                       reason == EndReason::kTimeUsedUp;
  if (settles && !way.callerGone() && s.Game.inProgress) {
    way.Step(location::kVisit, [&] { CommitPoint(door); });
    if (!way.callerGone()) way.SettleOpenGame();
  }
  if (!way.callerGone()) way.PostTopTen();

  if (!way.callerGone()) {
    way.HandBackDropFile();
    // A visit that failed before the drop file was read knows nobody to say goodbye to.
    const bool known = s.DropFileRead || reason != EndReason::kFailure;
    if (!way.callerGone() && !door.leaving.sysOpReturned && known)
      way.Step(location::kLeaveDoor, [&] { ShowFarewell(door); });
  }

  const bool hasLine = !s.LocalMode && door.line;
  if (hasLine) {
    // What was gathered for a caller still there goes out before the line is let go; for a
    // caller gone it goes nowhere.
    if (!way.callerGone()) way.Step(location::kEndVisit, [&] { FlushOutput(door); });
    DiscardOutput(door);
  }
  AppendErrorLog(door);
  if (hasLine) {
    door.closedLine = std::move(door.line);
    door.closedLine->Close();
    door.closedLine->RaiseDtr();
  }

  // A host that stops the door means the caller is gone whatever the line says; a local
  // visit has no carrier to lose. A carrier seen lost once counts as lost even if it is back.
  const bool stopped = StopRequested(door);
  if (stopped || (hasLine && !door.closedLine->CarrierPresent())) way.CallerIsGone();
  if (way.callerGone() && (hasLine || stopped)) {
    SelectColour(door, Colour::Red);
    ShowLocalLine(door, "");
    if (!door.leaving.sysOpReturned)
      ShowLocalLine(door, "Carrier dropped! Returning to " + door.settings.BbsName + " ...");
    way.HandBackDropFile();
    // After F7 too: a caller lost while the key's message went out, before the game was
    // settled, must not lose it. A game settled already is left as it is.
    way.SettleOpenGame();
    way.PostTopTen();
  }
  // A failure of the steps above was reported when it arose; its line goes to the log now.
  AppendErrorLog(door);
}

}  // namespace zendaro
