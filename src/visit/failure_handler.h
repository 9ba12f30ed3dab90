#pragma once
// The failure handler: a failure that reaches the top of the visit is reported to the caller
// ("Tell the SysOp: ...") and the door is left; EndVisit then appends the error-log line.
// Serial write failures are retried where they happen (WriteToLine), so what arrives here is
// always reported. From the moment a failure is handled no SysOp key is serviced.
#include <string>

#include "door/door.h"
#include "platform/failure.h"

namespace zendaro {

constexpr const char* kErrorLogName = "DoorErro.rs!";

// Records the failure as PendingFailure and reports it (ReportFailure). Never returns, and
// never lets a second failure escape: a failure while reporting or leaving only skips the
// step it hit, the remaining exit steps still run once, and the visit ends with code 0.
[[noreturn]] void HandleFailure(Door& door, const DoorFailure& failure);
// Shows the three report lines for PendingFailure (through PutNewLine once the line is open,
// else on the local screen only) and leaves the door. The first line is the failure's name,
// or, for a failure without one, the text an output operation was sending when it arose
// (empty when it arose elsewhere).
[[noreturn]] void ReportFailure(Door& door);
// The handler's name for a failure: "File not found", "Bad file name", "Permission denied",
// "Comm Port I/O Error" (57 in a serial console section once the retries are used up), or ""
// for the rest.
std::string FailureName(const Door& door, int code, int location);
// Appends the line for PendingFailure to "DoorErro.rs!" (CR LF ended). Does nothing without a
// pending failure or when the line was already written (or tried) in this visit. A failure
// to write it is swallowed: the failure it records has already been reported.
void AppendErrorLog(Door& door);
// The error-log line without its CR LF.
std::string ErrorLogLine(Door& door);

}  // namespace zendaro
