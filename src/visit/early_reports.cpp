#include "visit/early_reports.h"

#include <algorithm>

#include "base/text.h"
#include "platform/posix_line.h"

namespace zendaro {

void NoteForSysOp(Door& door, const std::string& subject, const std::string& reason) {
  door.sysOpReports.push_back(std::string(kProgramName) + ": " + subject + ": " + reason);
}

void NoteFailureForSysOp(Door& door, const DoorFailure& failure, int location) {
  if (!failure.subject.empty()) {
    NoteForSysOp(door, failure.subject, failure.reason);
    return;
  }
  door.sysOpReports.push_back(std::string(kProgramName) + ": error" +
                              FormatNumber(static_cast<float>(failure.code)) + " at line" +
                              FormatNumber(static_cast<float>(location)));
}

std::vector<std::string> PossibleCallerLines(const Door& door) {
  const Session& s = door.session;
  if (!door.lineWhere.empty()) return {door.lineWhere};
  if (s.DropFileRead && s.LocalMode) return {};
  return {door.settings.com1, door.settings.com2};
}

bool ReportsBelongOnTerminal(Door& door) {
  if (door.sysOpReports.empty()) return false;
  const bool terminal = door.platform.stdioIsTerminal ? door.platform.stdioIsTerminal()
                                                      : StandardStreamsAreTerminal();
  if (!terminal) return false;
  const std::vector<std::string> lines = PossibleCallerLines(door);
  return std::find(lines.begin(), lines.end(), "stdio") == lines.end();
}

}  // namespace zendaro
