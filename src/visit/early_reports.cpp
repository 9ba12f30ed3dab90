/*
 * Queues one-line trouble reports in door.sysOpReports and decides whether the door's terminal may
 * keep them on screen. The note functions only append; the decision returns false while that list
 * is empty, so it is asked after they have run. It then compares the terminal with the caller's
 * possible line, which stays unknown until the drop file names a caller.
 */
#include "visit/early_reports.h"

#include <algorithm>

#include "base/text.h"
#include "env/line.h"

namespace zendaro {

void NoteForSysOp(Door& door, const std::string& subject, const std::string& reason) {
  door.sysOpReports.push_back(std::string(kProgramName) + ": " + subject + ": " + reason);
}

void NoteFailureForSysOp(Door& door, const DoorFailure& failure, int location) {
  // FormatNumber supplies the space before each number, hence none after "failure" or "line".
  const std::string where = "(failure" + FormatNumber(static_cast<float>(failure.code)) + ", line" +
                            FormatNumber(static_cast<float>(location)) + ")";
  if (!failure.subject.empty()) {
    NoteForSysOp(door, failure.subject, failure.reason + " " + where);
    return;
  }
  const std::string meaning = MeaningOfFailure(failure.code);
  door.sysOpReports.push_back(std::string(kProgramName) + ": " +
                              (meaning.empty() ? "" : meaning + " ") + where);
}

bool CallerKnown(const Door& door) {
  const Session& s = door.session;
  return s.DropFileRead && !RemoveSpaces(s.CallerName).empty();
}

std::vector<std::string> PossibleCallerLines(const Door& door) {
  const Session& s = door.session;
  // Nobody is being served before the drop file has said who calls.
  if (!CallerKnown(door)) return {};
  if (!door.lineWhere.empty()) return {door.lineWhere};
  if (s.LocalMode) return {};
  // The port the drop file names; a port that is no line of the door (Bad Com) is nobody's.
  std::string port = s.PortName;
  // TakePort stores the port with its colon, so "COM1:" becomes "COM1" before the comparison.
  if (!port.empty() && port.back() == ':') port.pop_back();
  if (port == "COM1") return {door.settings.com1};
  if (port == "COM2") return {door.settings.com2};
  return {};
}

bool ReportsBelongOnTerminal(Door& door) {
  if (door.sysOpReports.empty()) return false;
  const bool terminal = door.platform.stdioIsTerminal && door.platform.stdioIsTerminal();
  if (!terminal) return false;
  // With no possible caller line the loop is skipped and the terminal counts as the SysOp's.
  for (const std::string& where : PossibleCallerLines(door)) {
    const bool standard = door.platform.lineOpener
                              ? door.platform.lineOpener->IsStandardStreams(where)
                              : where == "stdio";
    if (standard) return false;
  }
  return true;
}

}  // namespace zendaro
