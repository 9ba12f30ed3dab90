#include "records/results_listing.h"

#include <vector>

#include "base/text.h"
#include "console/output.h"
#include "console/paging.h"
#include "console/prompts.h"
#include "platform/files.h"
#include "records/game_log.h"

namespace zendaro {

namespace {

constexpr int kPageLines = 22;

// `count` characters of `text` from `from` on (0-based); what lies past the end is absent.
std::string Part(const std::string& text, size_t from, size_t count) {
  if (from >= text.size()) return "";
  return text.substr(from, count);
}

struct DateParts {
  double month, day, year;
};

// By position, whatever the text holds: mm-dd-yyyy gives the calendar date; anything else
// gives whatever numbers stand at those places.
DateParts PartsOf(const std::string& date) {
  const size_t yearFrom = date.size() > 4 ? date.size() - 4 : 0;
  return {ReadNumber(Part(date, 0, 2)), ReadNumber(Part(date, 3, 2)),
          ReadNumber(Part(date, yearFrom, 4))};
}

}  // namespace

bool OnOrAfter(const std::string& log, const std::string& start) {
  const DateParts l = PartsOf(log), s = PartsOf(start);
  return l.year > s.year || (l.month > s.month && l.year >= s.year) ||
         (l.month == s.month && l.year >= s.year && l.day >= s.day);
}

void ListResults(Door& door) {
  Section section(door, 1);
  Session& s = door.session;
  PagingState& p = door.paging;
  p.NonStop = false;
  p.LinesShown = 0;
  p.StopRequested = false;
  const std::vector<std::string> lines = SplitLines(ReadWholeFile(door.files(), kGameLogName));
  size_t next = 0;
  if (!s.ListFromDate.empty()) {
    std::string logDate;
    for (;;) {
      if (next == lines.size()) {
        SelectColour(door, Colour::Red);
        PutCentredLine(door, "No matches were played on or after the date you specified!");
        WaitForEnter(door);
        s.ListFromDate.clear();
        return;
      }
      const std::string& line = lines[next++];
      if (line.find(':') != std::string::npos) logDate = Part(line, 3, 10);
      if (OnOrAfter(logDate, s.ListFromDate)) {
        // The empty line stands for the entry's own first line, passed over in the search.
        PutNewLine(door);
        SelectColour(door, Colour::Cyan);
        PutNewLine(door, line);
        p.LinesShown = 2;
        break;
      }
    }
  }
  for (;;) {
    if (next == lines.size()) {
      s.ListFromDate.clear();
      WaitForEnter(door);
      return;
    }
    ++p.LinesShown;
    SelectColour(door, Colour::Cyan);
    PutNewLine(door, lines[next++]);
    if (p.LinesShown >= kPageLines && !p.NonStop) {
      MorePrompt(door);
      p.LinesShown = 0;
    }
    if (p.StopRequested) {
      p.StopRequested = false;
      WaitForEnter(door);
      return;
    }
  }
}

}  // namespace zendaro
