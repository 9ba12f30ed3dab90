#pragma once
// The three lines of the report a failure shows the caller and the SysOp before the visit
// ends: what failed, whom to tell, and the failure's number with the place it was met.
#include <string>
#include <vector>

namespace zendaro::test {

// `what` is the failure's name ("File not found"), or "" for one without a name; `code` and
// `line` are its number and location as the report gives them.
inline std::vector<std::string> FailureReportLines(const std::string& what, int code, int line) {
  return {what, "Tell the SysOp: Zendaro error.",
          "Number " + std::to_string(code) + " occurred, line " + std::to_string(line) + "."};
}

// The report as the caller's line receives it: `first`, the first line as it went out (with
// the colour it was given, if any), then the other two lines each after `colour` ("" on a
// plain line), every line ended by the door's new line, CR LF CR.
inline std::string FailureReportBytes(const std::string& first, int code, int line,
                                      const std::string& colour) {
  const std::vector<std::string> lines = FailureReportLines("", code, line);
  return first + "\r\n\r" + colour + lines[1] + "\r\n\r" + colour + lines[2] + "\r\n\r";
}

}  // namespace zendaro::test
