// The scores page written by the built door at the end of a visit, on a board whose player
// file holds names made to break a web page, and that page as a browser renders it.
#include "formats/scores_page.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/player_record.h"
#include "support/door_directory.h"
#include "support/pty_door.h"
#include "support/sample_drop_file.h"

namespace zendaro::test {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr double kWait = 20;  // a safety bound only
const std::vector<std::string> kEnvironment = {"PATH=/usr/bin:/bin"};
const char* const kEvil = "<b>EVIL</b>";
const char* const kSplit = "CR\r\nLF\x1b[31m";  // a line break and a colour change

std::string Record(const std::string& first, const std::string& last, float balance) {
  // Not playable by others: the caller's only opponent is The Dealer.
  return EncodePlayer(PlayerRecord{first, last, balance, "5", "n"});
}

std::string Entry(int day, const std::string& result) {
  char date[16];
  std::snprintf(date, sizeof date, "05-%02d-1990", day);
  return "\r\nOn " + std::string(date) + " at 12:00:00 -\r\n" + result + "\r\n";
}

// The names of places 1 to 10 of a plain bulletin: after "N. ", before the two spaces and the
// dots that fill the name out.
std::vector<std::string> BulletinNames(const std::string& plain) {
  std::vector<std::string> names;
  size_t at = 0;
  for (int place = 1; place <= 10; ++place) {
    const std::string mark = " " + std::to_string(place) + ". ";
    at = plain.find(mark, at);
    if (at == std::string::npos) break;
    at += mark.size();
    std::string rest = plain.substr(at, plain.find("  $", at) - at);
    while (!rest.empty() && rest.back() == '.') rest.pop_back();
    names.push_back(rest.substr(0, rest.size() - 2));
  }
  return names;
}

// A board of eleven stored players, two of them hostile, and a log of 25 old games; then a
// visit of a new caller who plays The Dealer for score and quits at once.
class ScoresPageVisit : public testing::Test {
 protected:
  void SetUp() override {
    dir.Write("ZENDARO", "blt\r\nno\r\nno\r\n");
    std::string players = Record(kEvil, "X", 800) + Record("CR", kSplit, 700);
    for (int i = 1; i <= 9; ++i)
      players += Record("P" + std::to_string(i), "Y", static_cast<float>(i * 50));
    dir.Write("ZENUSERS", players);
    std::string log;
    for (int day = 1; day <= 25; ++day)
      log += Entry(day, "OLD" + std::to_string(day) + " X played The Dealer for score and won $1.");
    dir.Write("ZENDARO.LOG", log);
  }

  // Runs the visit with `settings` as ZENDARO.INI; false when it did not go as a caller's does.
  bool Visit(const std::string& settings) {
    PtyDoor door(PtyDoor::Mode::kDevice);
    dir.Write("ZENDARO.INI", "COM1 = " + door.SlavePath() + "\r\n" + settings);
    dir.Write("PCBOARD.SYS", AnnLeeDropFile());
    if (!door.Start(dir.path(), {"PCBOARD.SYS"}, kEnvironment)) return false;
    // Opening screens, enrolment (not playable by others), no bet, quitting, no rankings.
    const std::vector<std::pair<std::string, std::string>> steps = {
        {") to continue? ", ""}, {") to continue? ", ""}, {"=no? ", ""},
        {"=yes? ", "n"},         {"=yes? ", "n"},         {") to continue? ", ""},
        {"=quit? ", ""},         {"=no? ", "y"},          {"=yes? ", "n"}};
    for (const auto& [prompt, reply] : steps) {
      if (!door.Expect(prompt, kWait)) {
        ADD_FAILURE() << "no " << prompt << " in " << testing::PrintToString(door.Output());
        return false;
      }
      door.Send(reply + "\r");
    }
    const int code = door.WaitExit(kWait);
    EXPECT_EQ(code, 0) << door.Output();
    return code == 0;
  }

  DoorDirectory dir;
};

TEST_F(ScoresPageVisit, HostileNamesAreOnlyShownEscaped) {
  dir.Write("www/.keep", "");
  ASSERT_TRUE(Visit("BbsName = Zen <Board>\r\nScoresPage = www/zendaro.html\r\n"));
  const std::string html = dir.Read("www/zendaro.html");
  ASSERT_FALSE(html.empty());
  // Not a byte of a name can open a tag, break a line or move a terminal's cursor.
  EXPECT_THAT(html, Not(HasSubstr(kEvil)));
  EXPECT_THAT(html, HasSubstr("<td>&lt;b&gt;EVIL&lt;/b&gt; X</td>"));
  EXPECT_THAT(html, HasSubstr("<td>CR CR  LF [31m</td>"));
  EXPECT_THAT(html, HasSubstr("<h1>Zen &lt;Board&gt;</h1>"));
  EXPECT_EQ(html.find('\r'), std::string::npos);
  EXPECT_EQ(html.find('\x1b'), std::string::npos);
  // Exactly the page's own tags: every "<" opens one of the tags the page writes.
  const std::vector<std::string> tags = {
      "!DOCTYPE", "html",   "/html", "head",   "/head",   "meta",     "title", "/title",
      "style",    "/style", "body",  "/body",  "header",  "/header",  "h1",    "/h1",
      "p",        "/p",     "main",  "/main",  "section", "/section", "h2",    "/h2",
      "table",    "/table", "thead", "/thead", "tbody",   "/tbody",   "tr",    "/tr",
      "th",       "/th",    "td",    "/td",    "footer",  "/footer"};
  for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
    const std::string tag = html.substr(at + 1, html.find_first_of(" >", at) - at - 1);
    EXPECT_THAT(tags, testing::Contains(tag)) << html.substr(at, 40);
  }
  // The ranking the bulletin posts, place for place.
  std::vector<std::string> expected;
  for (const std::string& name : BulletinNames(dir.Read("blt"))) expected.push_back(HtmlText(name));
  ASSERT_EQ(expected.size(), 10u);
  std::vector<std::string> shown;
  const std::string top = html.substr(0, html.find("id=\"games\""));
  for (size_t at = top.find("</td><td>"); at != std::string::npos;
       at = top.find("</td><td>", at + 1)) {
    at += 9;
    shown.push_back(top.substr(at, top.find("</td>", at) - at));
  }
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(shown.front(), "&lt;b&gt;EVIL&lt;/b&gt; X");
  // The last games newest first: this visit's own, then the log's from its end.
  const std::string games = html.substr(html.find("id=\"games\""));
  EXPECT_EQ(std::count(games.begin(), games.end(), '\n') > 20, true);
  const size_t own = games.find("ANN Lee played The Dealer for score");
  const size_t old25 = games.find("OLD25 X"), old7 = games.find("OLD7 X");
  EXPECT_NE(own, std::string::npos);
  EXPECT_LT(own, old25);
  EXPECT_LT(old25, old7);
  EXPECT_EQ(games.find("OLD6 X"), std::string::npos);  // 20 games: this one and 19 old ones
}

// Without the setting the door leaves its directory exactly as a door without the page would:
// the same files, and nothing but the drop file, the player file, the log, the bulletins and
// the monitor's directory changed.
TEST_F(ScoresPageVisit, NoSettingNoPage) {
  const auto before = dir.Snapshot();
  ASSERT_TRUE(Visit(""));
  const auto after = dir.Snapshot();
  std::vector<std::string> changed;
  for (const auto& [name, bytes] : after)
    if (!before.count(name) || before.at(name) != bytes) changed.push_back(name);
  for (const auto& [name, bytes] : before)
    if (!after.count(name)) changed.push_back("gone: " + name);
  EXPECT_THAT(changed, testing::UnorderedElementsAre("ZENDARO.INI", "PCBOARD.SYS", "ZENUSERS",
                                                     "ZENDARO.LOG", "blt", "bltg", "monitor"));
  for (const auto& [name, bytes] : after)
    EXPECT_EQ(bytes.find("<!DOCTYPE"), std::string::npos) << name;
}

}  // namespace
}  // namespace zendaro::test
