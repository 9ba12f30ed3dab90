// The SysOp's guide against the code it describes: its table of failure numbers is the one the
// door reports and logs, built here from the door's own tables, so the two cannot drift apart.
#include <gtest/gtest.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "base/failure.h"
#include "base/locations.h"
#include "formats/settings_file.h"
#include "os/errno_codes.h"
#include "support/door_fixture.h"
#include "visit/failure_handler.h"

namespace zendaro {
namespace {

const std::string kGuide = std::string(ZENDARO_SOURCE_DIR) + "/docs/SYSOP.md";
constexpr const char* kTableStart = "<!-- failure table: checked against the code by a test -->\n";
constexpr const char* kTableEnd = "<!-- end of failure table -->\n";

// Every errno Linux has, by its name ("ENOENT"), that `map` turns into `code`; an errno the
// map does not list gives its catch-all code, shown as "any other".
std::string ErrnosGiving(int (*map)(int), int code) {
  const int catchAll = map(0);
  if (code == catchAll) return "any other";
  std::string names;
  for (int err = 1; err < 256; ++err) {
    const char* name = strerrorname_np(err);
    if (!name || map(err) != code) continue;
    names += (names.empty() ? "" : ", ") + std::string(name);
  }
  return names;
}

// The name the handler's report gives a failure: at once, or only once the caller's line has
// failed ten times in a row of the console.
std::string ReportName(int code) {
  test::DoorFixture f;
  std::string name = FailureName(*f.door, code, location::kVisit);
  if (!name.empty()) return "\"" + name + "\"";
  f.door->failure.ioRetryCount = 10;
  name = FailureName(*f.door, code, location::kPutText);
  if (!name.empty()) return "\"" + name + "\" after ten retries";
  return "";
}

std::string ExpectedTable() {
  std::string table =
      "| number | what failed | the report names it | from these Linux errors: files | "
      "the caller's line |\n"
      "|---|---|---|---|---|\n";
  auto cell = [](const std::string& text) { return text.empty() ? std::string("-") : text; };
  for (const FailureMeaning& m : kFailureMeanings) {
    table += "| " + std::to_string(m.code) + " | " + m.meaning + " | " + cell(ReportName(m.code)) +
             " | " + cell(ErrnosGiving(FailureCodeForFileErrno, m.code)) + " | " +
             cell(ErrnosGiving(FailureCodeForLineErrno, m.code)) + " |\n";
  }
  return table;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ReadGuide() {
  return ReadFile(kGuide);
}

TEST(SysOpGuide, FailureTableIsTheCodesOwn) {
  const std::string guide = ReadGuide();
  const size_t start = guide.find(kTableStart);
  const size_t end = guide.find(kTableEnd);
  ASSERT_NE(start, std::string::npos) << kGuide << " has no failure table";
  ASSERT_NE(end, std::string::npos);
  const size_t from = start + std::string(kTableStart).size();
  EXPECT_EQ(guide.substr(from, end - from), ExpectedTable())
      << "the guide's failure table should read, between its two markers:\n"
      << ExpectedTable();
}

// No mapping hands out a number the table (and so the guide) does not explain.
TEST(SysOpGuide, EveryCodeTheDoorMapsToIsInTheTable) {
  std::vector<int> codes;
  for (const FailureMeaning& m : kFailureMeanings) {
    EXPECT_STRNE(m.meaning, "");
    for (int seen : codes) EXPECT_NE(seen, m.code) << "listed twice";
    codes.push_back(m.code);
  }
  for (int err = 0; err < 256; ++err) {
    for (int code : {FailureCodeForFileErrno(err), FailureCodeForLineErrno(err)})
      EXPECT_NE(MeaningOfFailure(code), "") << "errno " << err << " gives " << code;
  }
}

// Every option the usage shows is in the guide and in the manual page (where groff spells a
// "-" as "\\-").
TEST(SysOpGuide, EveryOptionIsDocumented) {
  const std::string guide = ReadGuide();
  std::string page = ReadFile(std::string(ZENDARO_SOURCE_DIR) + "/docs/zendaro.6");
  for (size_t at; (at = page.find("\\-")) != std::string::npos;) page.replace(at, 2, "-");
  std::istringstream usage(UsageText());
  std::string word;
  int options = 0;
  while (usage >> word) {
    if (word.rfind("--", 0) != 0) continue;
    word = word.substr(0, word.find_first_not_of("-abcdefghijklmnopqrstuvwxyz"));
    ++options;
    EXPECT_NE(guide.find("zendaro " + word), std::string::npos) << word;
    EXPECT_NE(page.find(word), std::string::npos) << word;
  }
  EXPECT_GE(options, 4);
}

// Every key of the guide's settings table is one the door understands.
TEST(SysOpGuide, EverySettingInTheGuideIsUnderstood) {
  const std::string guide = ReadGuide();
  const size_t table = guide.find("| key | meaning | default |");
  ASSERT_NE(table, std::string::npos);
  std::istringstream rows(guide.substr(table));
  std::string row;
  int keys = 0;
  std::getline(rows, row);
  std::getline(rows, row);  // |---|
  while (std::getline(rows, row) && row.rfind("| `", 0) == 0) {
    const std::string key = row.substr(3, row.find('`', 3) - 3);
    ++keys;
    for (const std::string& note : ParseSettings(key + " = x\n").notes)
      EXPECT_EQ(note.find("unknown setting"), std::string::npos) << note;
  }
  EXPECT_EQ(keys, 10);
}

}  // namespace
}  // namespace zendaro
