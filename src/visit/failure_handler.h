#pragma once
// The failure handler: a failure that reaches the top of the visit is reported to the caller
// ("Tell the SysOp: ...") and ends the visit; the way out appends the error-log line. Serial
// failures of the caller's line are retried where they happen (writes in FlushOutput, reads in
// PollKeys), so what arrives here is always reported. From the moment a failure is handled no
// SysOp key is serviced.
#include <string>

#include "base/failure.h"
#include "door/door.h"

namespace zendaro {

constexpr const char* kErrorLogName = "DoorErro.rs!";

// Reports `failure` (ReportFailure), then ends the visit: VisitEnding{kFailure}, or
// VisitEnding{kCallerGone} (kHostStop) when the caller was found gone under the report.
[[noreturn]] void HandleFailure(Door& door, const DoorFailure& failure);
// Records `failure` as PendingFailure, unless one is recorded already, and shows the three
// report lines for PendingFailure (through PutNewLine once the line is open, else on the local
// screen only); from then on no SysOp key is serviced. The first line is the failure's name,
// or, for a failure without one, the text an output operation was sending when it arose (empty
// when it arose elsewhere). A failure of the line under the report sends the rest to the local
// screen alone; a caller found gone under it ends the report (VisitEnding{kCallerGone}).
void ReportFailure(Door& door, const DoorFailure& failure);
// The handler's name for a failure: "File not found", "Bad file name", "Permission denied",
// "Comm Port I/O Error" (57 in a serial console section once the retries are used up), or ""
// for the rest.
std::string FailureName(const Door& door, int code, int location);
// Appends the line for PendingFailure to "DoorErro.rs!" (CR LF ended). Does nothing without a
// pending failure or when the line was already written (or tried) for it. A failure
// to write it is swallowed: the failure it records has already been reported.
void AppendErrorLog(Door& door);
// The error-log line without its CR LF.
std::string ErrorLogLine(Door& door);

}  // namespace zendaro
