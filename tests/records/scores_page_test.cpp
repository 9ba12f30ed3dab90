/*
 * Checks the scores page from its smallest part to the finished file: single texts turned into
 * HTML, a whole page built from content filled in by hand, the newest games read out of a log, and
 * the page written when a visit closes. The first tests call the functions directly. The last
 * three build a PageBoard, change its settings where a case needs it, load the ranking from its
 * files and pass that table to ClosingScreen, so the settings must be in place before that call.
 * The results are read back as files or picked out of the HTML by Between.
 */
#include "records/scores_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "formats/player_record.h"
#include "formats/scores_page.h"
#include "game/rankings.h"
#include "game/visit_records.h"
#include "os/posix_files.h"
#include "records/game_log.h"
#include "support/door_directory.h"
#include "support/door_fixture.h"

namespace zendaro {
namespace {

using test::DoorFixture;
using testing::HasSubstr;
using testing::Not;

// Only the name and balance matter to these tests, so the other two fields are the same for every
// player.
std::string Record(const std::string& first, const std::string& last, float balance) {
  return EncodePlayer(PlayerRecord{first, last, balance, "5", "y"});
}

// One log entry as the door's log holds it: an empty line, a date line and a result line, each
// ended by CR LF. Entry(1, 25, "12:00:00", "R") has the date line "On 01-25-1990 at 12:00:00 -".
// The year is fixed.
std::string Entry(int month, int day, const std::string& time, const std::string& result) {
  char date[32];
  std::snprintf(date, sizeof date, "%02d-%02d-1990", month, day);
  return "\r\nOn " + std::string(date) + " at " + time + " -\r\n" + result + "\r\n";
}

// The texts between each `open` and the next `close` in `html`, in order.
std::vector<std::string> Between(const std::string& html, const std::string& open,
                                 const std::string& close) {
  std::vector<std::string> found;
  // The next search starts at the text just found, not after its `close`, so `open` must not be
  // empty or the loop would not move on. Without a `close`, the text runs to the end of `html`.
  for (size_t at = html.find(open); at != std::string::npos; at = html.find(open, at)) {
    at += open.size();
    found.push_back(html.substr(at, html.find(close, at) - at));
  }
  return found;
}

TEST(ScoresPage, HostileAndForeignBytesBecomeHtmlText) {
  // The text with a NUL is given its length, 8, because a plain literal would stop at the NUL.
  // Control bytes each become one space, so CR LF gives two, and what follows an escape byte stays
  // as plain text.
  const struct {
    std::string bytes, html;
  } cases[] = {
      {"<b>EVIL</b>", "&lt;b&gt;EVIL&lt;/b&gt;"},
      {"A&B \"q\" 'a'", "A&amp;B &quot;q&quot; &#39;a&#39;"},
      {"CR\r\nLF", "CR  LF"},
      {"\x1b[2Jgone\x7f", " [2Jgone "},
      {std::string("nul\0tab\t", 8), "nul tab "},
      {"M\x81LLER \xe1\x9c", "M\xc3\xbcLLER \xc3\x9f\xc2\xa3"},  // u-umlaut, sharp s, pound
      {"\xc9\xcd\xbb", "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97"},  // box corners, not UTF-8
      {"&lt;", "&amp;lt;"},  // an entity in a name is shown, not obeyed
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlText(c.bytes), c.html) << c.bytes;
}

TEST(ScoresPage, OneSelfContainedDocumentForAPhoneAsWellAsADesk) {
  ScoresPageContent content;
  content.boardName = "Owl's <Nest>";
  content.doorName = "Zendaro";
  // The balances are out of order on purpose: the page numbers the places as they are given, 1, 2,
  // 3, and does not sort them.
  content.places = {{"ANN LEE", 150}, {"<b>EVIL</b> X", -60}, {"BIG WIN", 1e7f}};
  content.games = {{"06-02-1990", "21:14:05", "ANN LEE played The Dealer for score and won $50."}};
  content.made = TimeOfDay{1990, 6, 2, 21, 15, 0, 0};
  const std::string html = ScoresPageHtml(content);
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\n<html lang=\"en\">"));
  EXPECT_THAT(html, HasSubstr("<meta charset=\"utf-8\">"));
  EXPECT_THAT(html, HasSubstr("<meta name=\"viewport\" content=\"width=device-width"));
  EXPECT_THAT(html,
              HasSubstr("@media (max-width:599px){main{grid-template-columns:minmax(0,1fr)}"));
  // Each of these would show that the page loads or points to something beyond itself.
  for (const char* outside : {"<script", "src=", "href=", "url(", "@import", "http", "<link"})
    EXPECT_THAT(html, Not(HasSubstr(outside))) << outside;
  EXPECT_THAT(html, HasSubstr("<h1>Owl&#39;s &lt;Nest&gt;</h1>"));
  // A bare <td> matches only cells without a class, which are the player names and the game
  // results. Places and balances have class n, dates and times class d, so each check below sees
  // its own cells.
  EXPECT_EQ(Between(html, "<td>", "</td>"),
            (std::vector<std::string>{"ANN LEE", "&lt;b&gt;EVIL&lt;/b&gt; X", "BIG WIN",
                                      "ANN LEE played The Dealer for score and won $50."}));
  EXPECT_EQ(Between(html, "<td class=\"n\">", "</td>"),
            (std::vector<std::string>{"1", "$150", "2", "$-60", "3", "$1E+07"}));
  EXPECT_EQ(Between(html, "<td class=\"d\">", "</td>"),
            (std::vector<std::string>{"06-02-1990", "21:14:05"}));
  EXPECT_THAT(html, HasSubstr("Made on 06-02-1990 at 21:15:00."));
  EXPECT_TRUE(html.ends_with("</html>\n"));

  // With no boardName the heading falls back to doorName, and an empty list gives a sentence in
  // place of its table.
  ScoresPageContent empty;
  empty.doorName = "Zendaro";
  const std::string bare = ScoresPageHtml(empty);
  EXPECT_THAT(bare, HasSubstr("<title>Zendaro top ten</title>"));
  EXPECT_THAT(bare, HasSubstr("<h1>Zendaro</h1>"));
  EXPECT_THAT(bare, HasSubstr("No players yet."));
  EXPECT_THAT(bare, HasSubstr("No games yet."));
  EXPECT_THAT(bare, Not(HasSubstr("<table>")));
}

TEST(LastGames, NewestFirstFromTheEndOfTheLog) {
  std::string log;
  for (int i = 1; i <= 25; ++i)
    log += Entry(1, i, "12:00:00",
                 "P" + std::to_string(i) +
                     " X played The Dealer for score and "
                     "won $5.");
  // The count is an upper limit, so a short log gives fewer games. A date line with no result
  // after it still counts as a game, with an empty result, while stray lines are skipped.
  const struct {
    const char* what;
    std::string log;
    size_t count;
    std::vector<std::string> results;  // the result lines expected, newest first
  } cases[] = {
      {"the newest 3",
       log,
       3,
       {"P25 X played The Dealer for score and won $5.",
        "P24 X played The Dealer for score and won $5.",
        "P23 X played The Dealer for score and won $5."}},
      {"none asked for", log, 0, {}},
      {"an empty log", "", 20, {}},
      {"a log of lone line ends", "\r\n\n\r", 20, {}},
      // A player called "On ..." writes a result line that starts like a date line.
      {"a result that begins with On",
       Entry(2, 1, "09:00:00", "On Time played The Dealer for time and won 5 minutes!") +
           Entry(2, 2, "09:30:00", "ANN LEE played On Time for score and lost $3."),
       20,
       {"ANN LEE played On Time for score and lost $3.",
        "On Time played The Dealer for time and won 5 minutes!"}},
      // A date line the log ends on (nothing after it), and lines of no entry around.
      {"a cut and a stray line",
       "junk\r\n" + Entry(3, 1, "10:00:00", "A B played The Dealer for score and won $1.") +
           "stray\r\n\r\nOn 03-02-1990 at 10:05:00 -",
       20,
       {"", "A B played The Dealer for score and won $1."}},
      // LF alone and CR alone end lines as well (a log edited on Linux).
      {"other line ends",
       "\nOn 04-01-1990 at 08:00:00 -\nA played\rOn 04-02-1990 at 08:00:01 -\rB",
       20,
       {"B", "A played"}},
  };
  for (const auto& c : cases) {
    test::FakeFiles files;
    files.Put("ZENDARO.LOG", c.log);
    auto file = files.Open("ZENDARO.LOG", OpenMode::kRead);
    std::vector<std::string> results;
    for (const LoggedGame& g : LastGames(*file, c.count)) results.push_back(g.result);
    EXPECT_EQ(results, c.results) << c.what;
  }
  test::FakeFiles files;
  files.Put("ZENDARO.LOG", log);
  auto file = files.Open("ZENDARO.LOG", OpenMode::kRead);
  const std::vector<LoggedGame> games = LastGames(*file, 20);
  ASSERT_EQ(games.size(), 20u);
  EXPECT_EQ(games.front().date, "01-25-1990");
  EXPECT_EQ(games.front().time, "12:00:00");
  // Days 25 down to 6 make 20 games, so the oldest one kept is from the 6th.
  EXPECT_EQ(games.back().date, "01-06-1990");
}

struct PageBoard : DoorFixture {
  PageBoard() {
    Remote(false);
    door->session.BulletinPath = "blt5";
    door->session.StakeMode = StakeMode::kScore;
    door->settings.BbsName = "Zen Board";
    door->settings.ScoresPage = "www/zendaro.html";
    std::string players;
    // Eleven players, file order not ranking order, and a tie the ranking settles.
    const float balances[] = {40, 900, 10, 250, 250, -60, 500, 75, 120, 5, 300};
    // Balance i belongs to player i + 1: P2 has the highest, 900, and P6 the lowest, -60. Eleven
    // players for ten places means one must be left off the page.
    for (int i = 0; i < 11; ++i) players += Record("P" + std::to_string(i + 1), "X", balances[i]);
    files.Put(kPlayerFileName, players);
    files.Put("ZENDARO.LOG", Entry(5, 1, "10:00:00", "OLD") + Entry(5, 2, "11:00:00", "NEW"));
  }
};

// The page holds the ranking the bulletins post, in their order, and goes through the same
// whole-file replacement after them.
TEST(ScoresPageFile, WrittenAfterTheBulletinsWithTheirRanking) {
  PageBoard f;
  const RankingTable table = LoadRankingTable(f.files);
  ClosingScreen(*f.door, table);
  const std::string html = f.files.Get("www/zendaro.html");
  std::vector<std::string> ranked;
  for (size_t place = 1; place <= 10; ++place) ranked.push_back(RankingPlace(table, place).name);
  EXPECT_EQ(Between(html, "<tr><td class=\"n\">", "</tr>").size(), 10u);
  // This matches each plain cell that follows another cell: the ten names after their places, then
  // the game results after their times. That is why the list is split at 10.
  std::vector<std::string> names = Between(html, "</td><td>", "</td>");
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 10), ranked);
  EXPECT_EQ(ranked.front(), "P2 X");
  EXPECT_THAT(f.files.Get("blt5"), HasSubstr("P2 X"));
  EXPECT_EQ(std::vector<std::string>(names.begin() + 10, names.end()),
            (std::vector<std::string>{"NEW", "OLD"}));
  EXPECT_THAT(html, HasSubstr("<h1>Zen Board</h1>"));
  // Position of the first such entry in the fake's record of file operations, or the record's size
  // when there is none.
  auto at = [&](const std::string& entry) {
    return std::find(f.files.log.begin(), f.files.log.end(), entry) - f.files.log.begin();
  };
  EXPECT_LT(at("replace blt5"), at("replace www/zendaro.html"));
  // A page that was not replaced would get the size as its position and still pass the check
  // above, so this one shows that the entry exists.
  EXPECT_LT(at("replace www/zendaro.html"), static_cast<long>(f.files.log.size()));
}

TEST(ScoresPageFile, WhenItIsWrittenAndWhenNot) {
  const struct {
    const char* what;
    std::string page, bulletins;
    StakeMode mode;
    bool log;
    bool written;
  } cases[] = {
      {"no setting", "", "blt5", StakeMode::kScore, true, false},
      {"after a Time game", "zendaro.html", "blt5", StakeMode::kTime, true, false},
      {"a board that posts no bulletins", "zendaro.html", "none", StakeMode::kScore, true, true},
      {"no log yet", "zendaro.html", "blt5", StakeMode::kScore, false, true},
  };
  for (const auto& c : cases) {
    // A new board for each case, so neither files nor recorded operations carry over from the one
    // before.
    PageBoard f;
    f.door->settings.ScoresPage = c.page;
    f.door->session.BulletinPath = c.bulletins;
    f.door->session.StakeMode = c.mode;
    if (!c.log) f.files.Remove("ZENDARO.LOG");
    const RankingTable table = LoadRankingTable(f.files);
    ClosingScreen(*f.door, table);
    EXPECT_EQ(f.files.Has("zendaro.html"), c.written) << c.what;
    if (!c.written) {
      // Looking for "html" in every recorded operation also catches a page written under another
      // name, such as the path PageBoard sets at first.
      EXPECT_THAT(f.files.log, Not(testing::Contains(HasSubstr("html")))) << c.what;
    } else if (!c.log) {
      EXPECT_THAT(f.files.Get("zendaro.html"), HasSubstr("No games yet.")) << c.what;
    }
  }
}

// A page the door cannot write is the visit's failure, as a bulletin's is, after the
// bulletins are posted; nothing is left beside where it was to go.
TEST(ScoresPageFile, APageThatCannotBeWrittenIsAFailureAfterTheBulletins) {
  test::DoorDirectory scratch;
  const std::string dir = scratch.path();
  // Declared before the board so that it outlives the door, which is given a pointer to it.
  PosixFiles posix;
  PageBoard f;
  const RankingTable table = LoadRankingTable(f.files);
  f.door->session.BulletinPath = dir + "/blt5";
  f.door->settings.ScoresPage = dir + "/no such directory/zendaro.html";
  // The ranking was loaded from the fake files; from here the door works on the real directory,
  // where a missing directory makes the write fail.
  f.door->platform.files = &posix;
  try {
    ClosingScreen(*f.door, table);
    // ADD_FAILURE does not leave the test as FAIL would, so the checks after the try block still
    // run.
    ADD_FAILURE() << "the page was written";
  } catch (const DoorFailure& failure) {
    EXPECT_EQ(failure.code, kPathNotFound);
  }
  EXPECT_THAT(ReadWholeFile(posix, dir + "/blt5"), HasSubstr("P2 X"));
  EXPECT_EQ(posix.ListDirectory(dir)->size(), 2u);  // blt5 and blt5g
}

}  // namespace
}  // namespace zendaro
