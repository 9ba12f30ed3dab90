#include "game/results_listing.h"

#include <string_view>

#include "base/locations.h"
#include "base/text.h"
#include "console/output.h"
#include "console/paging.h"
#include "console/prompts.h"
#include "env/files.h"
#include "records/game_log.h"
#include "records/line_reader.h"

namespace zendaro {

namespace {

// `count` characters of `text` from `from` on (0-based); what lies past the end is absent.
std::string_view Part(std::string_view text, size_t from, size_t count) {
  if (from >= text.size()) return {};
  return text.substr(from, count);
}

struct DateParts {
  double month, day, year;
};

// By position, whatever the text holds: mm-dd-yyyy gives the calendar date; anything else
// gives whatever numbers stand at those places.
DateParts PartsOf(std::string_view date) {
  const size_t yearFrom = date.size() > 4 ? date.size() - 4 : 0;
  return {ReadNumber(Part(date, 0, 2)), ReadNumber(Part(date, 3, 2)),
          ReadNumber(Part(date, yearFrom, 4))};
}

bool PartsOnOrAfter(const DateParts& l, const DateParts& s) {
  return l.year > s.year || (l.month > s.month && l.year >= s.year) ||
         (l.month == s.month && l.year >= s.year && l.day >= s.day);
}

}  // namespace

bool OnOrAfter(const std::string& log, const std::string& start) {
  return PartsOnOrAfter(PartsOf(log), PartsOf(start));
}

void ListResults(Door& door) {
  Section section(door, location::kVisit);
  Session& s = door.session;
  StartPaging(door);
  // The log is read a chunk at a time: a log of any length costs the same memory.
  auto file = door.files().Open(kGameLogName, OpenMode::kRead);
  LineReader lines(*file);
  std::string_view line;
  if (!s.ListFromDate.empty()) {
    // The start date is read once; a log date only when its text is not the last one's.
    const DateParts start = PartsOf(s.ListFromDate);
    std::string logDate;
    DateParts logParts = PartsOf(logDate);
    // Until a line with a colon gives a log date, the date stays the empty one; a line
    // without a colon leaves it as it is, so after a date that is too early the next line
    // that can be the start is the next one with a colon. Its date stands in its first 13
    // bytes ("On mm-dd-yyyy"), so a run of entries of one day is judged once.
    const bool emptyDateMatches = PartsOnOrAfter(logParts, start);
    const auto startsHere = [&](std::string_view head) {
      const std::string_view date = Part(head, 3, 10);
      if (date != logDate) {
        logDate.assign(date);
        logParts = PartsOf(logDate);
      }
      return PartsOnOrAfter(logParts, start);
    };
    const bool found =
        emptyDateMatches ? lines.Next(&line) : lines.NextHoldingWhere(':', 13, startsHere, &line);
    if (!found) {
      SelectColour(door, Colour::Red);
      PutCentredLine(door, "No matches were played on or after the date you specified!");
      WaitForEnter(door);
      s.ListFromDate.clear();
      return;
    }
    // The empty line stands for the entry's own first line, passed over in the search.
    PutNewLine(door);
    SelectColour(door, Colour::Cyan);
    PutNewLine(door, line);
    door.paging.LinesShown = 2;
  }
  for (;;) {
    if (!lines.Next(&line)) {
      s.ListFromDate.clear();
      WaitForEnter(door);
      return;
    }
    if (ShowPagedLine(door, line)) {
      WaitForEnter(door);
      return;
    }
  }
}

}  // namespace zendaro
