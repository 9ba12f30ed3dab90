#include "visit/failure_handler.h"

#include "base/locations.h"
#include "base/text.h"
#include "console/carrier.h"
#include "console/output.h"
#include "env/clock.h"
#include "env/files.h"
#include "visit/early_reports.h"

namespace zendaro {

namespace {

bool LineOpen(const Door& door) {
  return !door.session.LocalMode && door.line != nullptr;
}

// One report line, sent at once after a look at the carrier (a caller gone by now gets none of
// it, on either screen). Once the line has failed under the report, the rest goes to the local
// screen alone, so the SysOp still sees the whole report.
void ShowReportLine(Door& door, const std::string& text, bool& lineUsable) {
  bool shownLocally = false;
  if (lineUsable && CatchFailure(door, [&] {
        CheckCarrier(door);
        PutNewLine(door, text);
        shownLocally = door.session.DisplayOn || door.session.LocalMode;
        FlushOutput(door);
      }))
    lineUsable = false;
  // The SysOp sees the whole report, with the local display switched off too.
  if (!shownLocally) ShowLocalLine(door, text);
}

}  // namespace

std::string FailureName(const Door& door, int code, int location) {
  switch (code) {
    case kBadFileName:
      return "Bad file name";
    case kFileNotFound:
      return "File not found";
    case kPermissionDenied:
      return "Permission denied";
    case kDiskFull:
      // The one failure the SysOp can put right at once; an empty line would hide what it was.
      return "Disk full";
    case kDeviceIoError:
      if (location::IsSerialConsole(location) && door.failure.ioRetryCount >= 10)
        return "Comm Port I/O Error";
      return "";
    default:
      return "";
  }
}

void HandleFailure(Door& door, const DoorFailure& failure) {
  ReportFailure(door, failure);
  throw VisitEnding{EndReason::kFailure};
}

void ReportFailure(Door& door, const DoorFailure& failure) {
  FailureState& f = door.failure;
  f.handling = true;
  door.traps.SetMode(KeyMode::kFailure);
  if (!f.pending) {
    f.shownText = f.showing;
    const DoorFailure taken = TakeFailure(door, failure);
    f.pending = true;
    f.code = taken.code;
    f.location = taken.location == kNoLocation ? f.currentLocation : taken.location;
    // Hosts keep a door's standard error in their logs: the SysOp hears of every failure
    // there too, in more words than the caller is given.
    NoteFailureForSysOp(door, taken, f.location);
  }
  f.Forget();
  Section section(door, location::kFailureReport);
  bool lineUsable = LineOpen(door);
  std::string name = FailureName(door, f.code, f.location);
  ShowReportLine(door, name.empty() ? f.shownText : name, lineUsable);
  ShowReportLine(door, "Tell the SysOp: " + door.session.DoorName + " error.", lineUsable);
  ShowReportLine(door,
                 "Number" + FormatNumber(static_cast<float>(f.code)) + " occurred, line" +
                     FormatNumber(static_cast<float>(f.location)) + ".",
                 lineUsable);
}

std::string ErrorLogLine(Door& door) {
  const FailureState& f = door.failure;
  TimeOfDay now = door.clock().Now();
  return door.session.DoorName + " error" + FormatNumber(static_cast<float>(f.code)) + " " +
         "on line" + FormatNumber(static_cast<float>(f.location)) + " " + "at " + TimeText(now) +
         " on " + DateText(now);
}

void AppendErrorLog(Door& door) {
  if (!door.failure.pending || door.failure.logged) return;
  door.failure.logged = true;
  const std::optional<DoorFailure> failure = CatchFailure(door, [&] {
    auto log = door.files().Open(kErrorLogName, OpenMode::kAppend);
    log->Append(ErrorLogLine(door) + "\r\n");
  });
  // The error log is where the SysOp would look later: when it cannot take the line, the
  // line goes to standard error instead.
  if (failure)
    NoteForSysOp(door, kErrorLogName,
                 (failure->reason.empty() ? MeaningOfFailure(failure->code) : failure->reason) +
                     ": not logged there: " + ErrorLogLine(door));
}

}  // namespace zendaro
