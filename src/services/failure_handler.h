#pragma once
// The failure handler: a failure that reaches the top of the visit is reported to the caller
// ("Tell the SysOp: ...") and the door is left; EndVisit then appends the error-log line.
#include "platform/failure.h"
#include "session/door.h"

namespace zendaro {

[[noreturn]] void HandleFailure(Door& door, const DoorFailure& failure);
// The line appended to "DoorErro.rs!" for the pending failure.
void AppendErrorLog(Door& door);

}  // namespace zendaro
