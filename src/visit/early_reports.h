#pragma once
// What the SysOp sees of a visit that ended before the caller's line was open ("Bad Com",
// the configuration or drop file missing or unreadable, a line that will not open). Those
// reports reach nobody on the caller's side, so:
//   - each also becomes one line for standard error naming the file or device and the reason
//     ("zendaro: /dev/ttyS9 (COM1): No such file or directory"), which main() writes when
//     standard error is not the caller's connection;
//   - the local screen holding them is left on the door's terminal when the door ends, as
//     the farewell is, when that terminal is not the caller's.
#include <string>
#include <vector>

#include "door/door.h"
#include "platform/failure.h"

namespace zendaro {

constexpr const char* kProgramName = "zendaro";

// Adds "zendaro: SUBJECT: REASON".
void NoteForSysOp(Door& door, const std::string& subject, const std::string& reason);
// The line for a failure reported while the caller's line is not open: its subject and
// reason when it has them, else its number and location.
void NoteFailureForSysOp(Door& door, const DoorFailure& failure, int location);

// Where the caller's line is or would be (LineSettings::where): the line start-up chose, or
// before that every port the installation settings name; none in a local visit.
std::vector<std::string> PossibleCallerLines(const Door& door);
// Whether the door's terminal is the SysOp's and should keep the local screen when the door
// ends though it never showed it: there are reports, standard input and output are a
// terminal, and the visit is local or none of PossibleCallerLines is "stdio".
bool ReportsBelongOnTerminal(Door& door);

}  // namespace zendaro
