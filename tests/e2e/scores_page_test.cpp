// The scores page written by the built door at the end of a visit, on a board whose player
// file holds names made to break a web page, and that page as a browser renders it.
#include "formats/scores_page.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "base/text.h"
#include "formats/player_record.h"
#include "support/door_directory.h"
#include "support/door_wait.h"
#include "support/pty_door.h"
#include "support/run_program.h"
#include "support/sample_drop_file.h"

namespace zendaro::test {
namespace {

using testing::HasSubstr;
using testing::Not;

const std::vector<std::string> kEnvironment = {"PATH=/usr/bin:/bin"};
const char* const kEvil = "<b>EVIL</b>";
const char* const kSplit = "CR\r\nLF\x1b[31m";  // a line break and a colour change

std::string Record(const std::string& first, const std::string& last, float balance) {
  // Not playable by others: the caller's only opponent is The Dealer.
  return EncodePlayer(PlayerRecord{first, last, balance, "5", "n"});
}

std::string Entry(int day, const std::string& result) {
  char date[32];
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
  // A first page is a file for the web server to read: 0644 under the umask.
  struct stat st;
  ASSERT_EQ(stat((dir.path() + "/www/zendaro.html").c_str(), &st), 0);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 07777, 0644 & ~mask);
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

  // The SysOp's --bulletins writes the same page and bulletins from the files as they stand.
  const std::string plain = dir.Read("blt");
  dir.Write("www/zendaro.html", "");
  const ProgramResult posted = RunProgram(dir.path(), {"--bulletins"});
  EXPECT_EQ(posted.exitCode, 0) << posted.err;
  const auto untilMade = [](const std::string& page) {
    return page.substr(0, page.find("Made on"));
  };
  EXPECT_EQ(untilMade(dir.Read("www/zendaro.html")), untilMade(html));
  EXPECT_EQ(dir.Read("blt"), plain);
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

// Debian's browser, when it is installed; "" otherwise.
std::string Browser() {
  for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-headless-shell"})
    if (access(path, X_OK) == 0) return path;
  return "";
}

// The browser on `url` with `what` (--dump-dom or --screenshot=...): a fresh, empty profile
// and nothing that reaches out to the network. As root the browser's sandbox cannot start.
ProgramResult RunBrowser(const std::string& browser, const std::string& home,
                         const std::vector<std::string>& what, const std::string& url) {
  std::vector<std::string> args = {
      "--headless",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--hide-scrollbars",
      "--user-data-dir=" + home + "/profile-" + std::to_string(rand())};
  if (geteuid() == 0) args.push_back("--no-sandbox");
  args.insert(args.end(), what.begin(), what.end());
  args.push_back(url);
  return RunProgram(home, args, {"PATH=/usr/bin:/bin", "HOME=" + home}, browser, 60);
}

// Character data of the browser's serialised DOM as text.
std::string Unescaped(std::string text) {
  const std::pair<std::string, std::string> refs[] = {{"&lt;", "<"},          {"&gt;", ">"},
                                                      {"&quot;", "\""},       {"&#39;", "'"},
                                                      {"&nbsp;", "\xc2\xa0"}, {"&amp;", "&"}};
  for (const auto& [ref, c] : refs)
    for (size_t at; (at = text.find(ref)) != std::string::npos;) text.replace(at, ref.size(), c);
  return text;
}

// The second cell of each row of the table in the section `id` of a serialised DOM.
std::vector<std::string> SecondCells(const std::string& dom, const std::string& id) {
  const size_t from = dom.find("<section id=\"" + id + "\">");
  const std::string section = dom.substr(from, dom.find("</section>", from) - from);
  std::vector<std::string> cells;
  for (size_t at = section.find("<tr>"); at != std::string::npos;
       at = section.find("<tr>", at + 1)) {
    const size_t second = section.find("<td", section.find("</td>", at));
    if (second == std::string::npos || second > section.find("</tr>", at)) continue;
    const size_t text = section.find('>', second) + 1;
    cells.push_back(Unescaped(section.substr(text, section.find("</td>", text) - text)));
  }
  return cells;
}

// Width and height from a PNG's header; 0 x 0 when it is no PNG.
std::pair<int, int> PngSize(const std::string& png) {
  if (png.size() < 24 || png.substr(0, 8) != "\x89PNG\r\n\x1a\n" || png.substr(12, 4) != "IHDR")
    return {0, 0};
  auto word = [&](size_t at) {
    int v = 0;
    for (size_t i = 0; i < 4; ++i) v = v * 256 + static_cast<unsigned char>(png[at + i]);
    return v;
  };
  return {word(16), word(20)};
}

// The page as a phone's browser draws it: the DOM's rows are the ranking, with the hostile
// names as text and never as elements, and the picture is not an empty page. A machine
// without the browser skips this unless ZENDARO_REQUIRE_BROWSER is set (make page-check).
TEST_F(ScoresPageVisit, ABrowserShowsTheRankingAndNoInjectedMarkup) {
  const std::string browser = Browser();
  if (browser.empty()) {
    if (std::getenv("ZENDARO_REQUIRE_BROWSER")) FAIL() << "no chromium: apt-get install chromium";
    GTEST_SKIP() << "no chromium installed";
  }
  ASSERT_TRUE(Visit("BbsName = Zen Board\r\nScoresPage = zendaro.html\r\n"));
  const std::string url = "file://" + dir.path() + "/zendaro.html";
  const ProgramResult dom = RunBrowser(browser, dir.path(), {"--dump-dom"}, url);
  ASSERT_EQ(dom.exitCode, 0) << dom.err;
  std::vector<std::string> expected;
  for (const std::string& name : BulletinNames(dir.Read("blt")))
    expected.push_back(Cp437ToUtf8(ShownText(name)));
  EXPECT_EQ(SecondCells(dom.out, "top"), expected) << dom.out;
  EXPECT_EQ(expected.front(), "<b>EVIL</b> X");
  EXPECT_EQ(dom.out.find("<b>"), std::string::npos);
  const std::vector<std::string> games = SecondCells(dom.out, "games");
  EXPECT_EQ(games.size(), 20u);

  // A phone's width; the reference is an empty page of the same background.
  dir.Write("blank.html",
            "<!DOCTYPE html><html><body style=\"margin:0;background:#0a1630\"></body></html>");
  const std::string size = "--window-size=412,915";
  const ProgramResult shot =
      RunBrowser(browser, dir.path(), {size, "--screenshot=" + dir.path() + "/page.png"}, url);
  ASSERT_EQ(shot.exitCode, 0) << shot.err;
  const ProgramResult blank =
      RunBrowser(browser, dir.path(), {size, "--screenshot=" + dir.path() + "/blank.png"},
                 "file://" + dir.path() + "/blank.html");
  ASSERT_EQ(blank.exitCode, 0) << blank.err;
  const std::string png = dir.Read("page.png"), empty = dir.Read("blank.png");
  EXPECT_EQ(PngSize(png), std::make_pair(412, 915));
  EXPECT_EQ(PngSize(empty), std::make_pair(412, 915));
  // Text, rules and two tables compress far worse than one colour.
  EXPECT_GT(png.size(), 5 * empty.size()) << png.size() << " against " << empty.size();
  // For a look by eye: the picture and the page it was taken of.
  if (const char* keep = std::getenv("ZENDARO_KEEP_SCREENSHOT")) {
    const auto overwrite = std::filesystem::copy_options::overwrite_existing;
    std::filesystem::copy_file(dir.path() + "/page.png", keep, overwrite);
    std::filesystem::copy_file(dir.path() + "/zendaro.html", std::string(keep) + ".html",
                               overwrite);
  }
}

}  // namespace
}  // namespace zendaro::test
