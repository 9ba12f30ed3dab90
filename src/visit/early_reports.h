#pragma once
// What the SysOp hears of a visit's trouble where the SysOp looks: standard error, which
// hosts keep in their logs, and the door's own terminal.
//   - Every failure report, early or late, becomes one line for standard error naming the file
//     or device, the reason, the number and the location ("zendaro: /dev/ttyS9 (COM1): No
//     such file or directory (failure 68, line 10120)"); so do the settings file's notes and
//     the start-up warnings. main() writes them when the door has ended, when standard error
//     is not the caller's connection; before the drop file named a caller nobody is being
//     served, and they are written whatever the settings say.
//   - The local screen holding a report from before the caller's line was open is left on
//     the door's terminal when the door ends, as the farewell is, when that terminal is not
//     the caller's.
#include <string>
#include <vector>

#include "base/failure.h"
#include "door/door.h"

namespace zendaro {

constexpr const char* kProgramName = "zendaro";

// Adds "zendaro: SUBJECT: REASON".
void NoteForSysOp(Door& door, const std::string& subject, const std::string& reason);
// The line for a failure report: "zendaro: SUBJECT: REASON (failure C, line L)", or the
// code's meaning in place of the subject and reason when the failure has none.
void NoteFailureForSysOp(Door& door, const DoorFailure& failure, int location);

// Whether the drop file has been read and named a caller: until then nobody is being served,
// so no line is the caller's.
bool CallerKnown(const Door& door);
// Where the caller's line is or would be (LineSettings::where): the line start-up chose, or
// before that the line of the port the drop file names. None before the caller is known, in a
// local visit, and for a port that is no line of the door (Bad Com).
std::vector<std::string> PossibleCallerLines(const Door& door);
// Whether the door's terminal is the SysOp's and should keep the local screen (the three
// report lines) when the door ends though it never showed it: there are reports, standard
// input and output are a terminal, and none of PossibleCallerLines is that terminal.
bool ReportsBelongOnTerminal(Door& door);

}  // namespace zendaro
