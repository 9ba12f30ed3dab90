#include "game/results_listing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/text.h"
#include "support/door_fixture.h"

namespace zendaro::test {
namespace {

std::string Entry(const std::string& date, const std::string& result) {
  return "\r\nOn " + date + " at 21:14:05 -\r\n" + result + "\r\n";
}
std::string Won(const std::string& who) {
  return who + " played The Dealer for score and won $5.";
}
std::string Shown(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n\r";
  return out;
}
std::string DateLine(const std::string& date) {
  return "On " + date + " at 21:14:05 -";
}
const std::string kPause =
    "\r\n\r" + std::string(22, ' ') + "Please press ( Enter ) to continue? \r\r\n\r";

TEST(ResultsListing, OnOrAfterComparesThePartsByPosition) {
  struct Case {
    const char* log;
    const char* start;
    bool onOrAfter;
  } cases[] = {
      {"06-01-1989", "06-01-1989", true},
      {"05-31-1989", "06-01-1989", false},
      {"06-02-1989", "06-01-1989", true},
      {"07-01-1988", "06-01-1989", false},
      {"01-02-1990", "12-15-1989", true},  // the year rule
      {"12-14-1989", "12-15-1989", false},
      {"01-01-1989", "6-1-89", true},  // month 6, day -8, year 1
      {"", "06-01-1989", false},       // no date line read yet
      {"12-31-1989", "12", true},      // a start without day: year 12
      {"5", "1", true},                // one character: month, day absent, year
      {"1", "5", false},
      {"06-01-1989", "12/25/89", true},  // month 12, day 25, year 5 ("5/89")
      {"11-30-0005", "12/25/89", false},
      {"12-25-0005", "12/25/89", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OnOrAfter(c.log, c.start), c.onOrAfter) << c.log << " vs " << c.start;
}

struct ListingCase {
  const char* name;
  std::string log;
  std::string from;
  std::string expected;
};

// Lists each case's log from its date, Enter typed for the pause, and compares what the
// caller was sent; the date asked for is used up.
template <size_t N>
void ExpectListings(const ListingCase (&cases)[N]) {
  for (const ListingCase& tc : cases) {
    DoorFixture f;
    f.Remote(false);
    f.files.Put("ZENDARO.LOG", tc.log);
    f.door->session.ListFromDate = tc.from;
    f.line.Type("\r");
    ListResults(*f.door);
    EXPECT_EQ(f.TakeOutput(), tc.expected) << tc.name;
    EXPECT_EQ(f.door->session.ListFromDate, "") << tc.name;
  }
}

TEST(ResultsListing, ListsFromTheFirstEntryOnOrAfterTheDate) {
  const std::string a = Won("JOE Bloggs"), b = Won("ANN Other"), c = Won("BOB Jones");
  const std::string threeEntries =
      Entry("05-31-1989", a) + Entry("06-01-1989", b) + Entry("06-02-1989", c);
  const ListingCase cases[] = {
      {"whole log", threeEntries, "",
       Shown({"", DateLine("05-31-1989"), a, "", DateLine("06-01-1989"), b, "",
              DateLine("06-02-1989"), c}) +
           kPause},
      {"a day and its eve", threeEntries, "06-01-1989",
       Shown({"", DateLine("06-01-1989"), b, "", DateLine("06-02-1989"), c}) + kPause},
      {"after every entry", threeEntries, "06-03-1989",
       std::string(11, ' ') + "No matches were played on or after the date you specified!\r\n\r" +
           kPause},
      {"the year rule", Entry("12-01-1989", a) + Entry("01-02-1990", b), "12-15-1989",
       Shown({"", DateLine("01-02-1990"), b}) + kPause},
      {"6-1-89 matches every later year", Entry("05-31-1988", a) + Entry("06-01-1989", b), "6-1-89",
       Shown({"", DateLine("05-31-1988"), a, "", DateLine("06-01-1989"), b}) + kPause},
      // Parts of 0 and below: even the empty date before any date line is on or after it,
      // so the listing starts at the log's first line, which holds no colon.
      {"a start every line is on or after", Entry("05-31-1989", a), "0-0-0",
       Shown({"", "", DateLine("05-31-1989"), a}) + kPause},
      {"a colon in a name",
       Entry("05-01-1989", "Al 07-04-1989 D:J played The Dealer.") + Entry("05-02-1989", c),
       "06-01-1989",
       Shown({"", "Al 07-04-1989 D:J played The Dealer.", "", DateLine("05-02-1989"), c}) + kPause},
  };
  ExpectListings(cases);
}

// A clock put back between visits leaves dates out of order; the log is read a chunk at a
// time. Neither changes where the listing starts: the first entry on or after the date.
TEST(ResultsListing, StartsAtTheFirstEntryOnOrAfterWhereverItStandsInTheLog) {
  const std::string a = Won("JOE Bloggs"), b = Won("ANN Other"), c = Won("BOB Jones");
  // Early entries up to just short of `at` bytes, so that what follows starts there.
  const auto earlyUpTo = [&](size_t at) {
    std::string log;
    while (log.size() + 2 * Entry("05-01-1989", a).size() < at) log += Entry("05-01-1989", a);
    const std::string entry = Entry("05-02-1989", "");
    log += Entry("05-02-1989", std::string(at - log.size() - entry.size(), 'p'));
    return log;
  };
  const size_t chunk = 256 * 1024;
  const std::string longResult = "Al " + std::string(chunk + 100, 'x') + ":J played.";
  const ListingCase cases[] = {
      {"a day after a later one",
       Entry("05-01-1989", a) + Entry("06-10-1989", b) + Entry("05-02-1989", c), "06-01-1989",
       Shown({"", DateLine("06-10-1989"), b, "", DateLine("05-02-1989"), c}) + kPause},
      {"the clock put back past the date",
       Entry("05-01-1989", a) + Entry("05-01-1989", b) + Entry("04-01-1989", a) +
           Entry("06-12-1989", c),
       "05-15-1989", Shown({"", DateLine("06-12-1989"), c}) + kPause},
      {"a date line torn between chunks", earlyUpTo(chunk - 9) + Entry("06-02-1989", b),
       "06-01-1989", Shown({"", DateLine("06-02-1989"), b}) + kPause},
      {"an entry starting a chunk", earlyUpTo(chunk) + Entry("06-02-1989", b), "06-01-1989",
       Shown({"", DateLine("06-02-1989"), b}) + kPause},
      {"a line longer than a chunk",
       Entry("05-01-1989", a) + "On 06-09-1989 " + longResult + "\r\n" + Entry("05-01-1989", c),
       "06-01-1989",
       Shown({"", "On 06-09-1989 " + longResult, "", DateLine("05-01-1989"), c}) + kPause},
      {"a last line without an end", earlyUpTo(chunk + 5) + "\r\nOn 06-02-1989 at 21:14:05 -",
       "06-01-1989", Shown({"", DateLine("06-02-1989")}) + kPause},
  };
  ExpectListings(cases);
}

TEST(ResultsListing, Colours) {
  DoorFixture f;
  f.Remote(true);
  f.files.Put("ZENDARO.LOG", Entry("05-31-1989", Won("JOE Bloggs")));
  f.door->session.ListFromDate = "06-01-1989";
  f.line.Type("\r");
  ListResults(*f.door);
  std::string out = f.TakeOutput();
  const std::string red = "\x1b[1;31m" + std::string(11, ' ') +
                          "No matches were played on or after the date you specified!\r\n\r";
  EXPECT_EQ(out.substr(0, red.size()), red);
  EXPECT_THAT(out, testing::Not(testing::HasSubstr("JOE")));

  // Found: the empty line in the colour then in effect, the entry's lines in cyan.
  f.door->session.ListFromDate = "05-31-1989";
  f.line.Type("\r");
  ListResults(*f.door);
  out = f.TakeOutput();
  const std::string green = "\x1b[1;32m", cyan = "\x1b[1;36m";
  const std::string found = green + "\r\n\r" + cyan + "On 05-31-1989 at 21:14:05 -\r\n\r" + cyan +
                            "JOE Bloggs played The Dealer for score and won $5.\r\n\r";
  EXPECT_EQ(out.substr(0, found.size()), found);
}

TEST(ResultsListing, PausesEvery22LinesCountingTheFoundEntryAsTwo) {
  std::string log;
  for (int day = 10; day < 20; ++day) log += Entry("06-" + std::to_string(day) + "-1989", "r");
  std::vector<std::string> lines = SplitLines(log);
  ASSERT_EQ(lines.size(), 30u);
  const std::vector<std::string> firstPage(lines.begin(), lines.begin() + 22);
  const std::vector<std::string> rest(lines.begin() + 22, lines.end());
  const std::string more = "\r\n\r\\ 30 min. left \\ More: (H)elp? \r\r\n\r";
  // From the first entry's date the empty line and the date line count as two, so both
  // listings pause at the same place.
  for (const char* from : {"", "06-10-1989"}) {
    DoorFixture f;
    f.Remote(false);
    f.files.Put("ZENDARO.LOG", log);
    f.door->session.ListFromDate = from;
    f.line.Type("\r\r");
    ListResults(*f.door);
    EXPECT_EQ(f.TakeOutput(), Shown(firstPage) + more + Shown(rest) + kPause) << from;
  }
  {  // N at the pause ends the listing.
    DoorFixture f;
    f.Remote(false);
    f.files.Put("ZENDARO.LOG", log);
    f.line.Type(" N \r\r");
    ListResults(*f.door);
    EXPECT_EQ(f.TakeOutput(), Shown(firstPage) + "\r\n\r\\ 30 min. left \\ More: (H)elp?  N \r" +
                                  "\r\n\r" + kPause);
    EXPECT_FALSE(f.door->paging.StopRequested);
  }
}

TEST(ResultsListing, NoLogIsAFailureForTheCaller) {
  DoorFixture f;
  f.Remote(false);
  f.door->paging.NonStop = true;
  try {
    ListResults(*f.door);
    FAIL() << "no failure";
  } catch (const DoorFailure& failure) {
    EXPECT_EQ(failure.code, 53);
  }
  EXPECT_FALSE(f.door->paging.NonStop);
  EXPECT_EQ(f.TakeOutput(), "");
}

}  // namespace
}  // namespace zendaro::test
