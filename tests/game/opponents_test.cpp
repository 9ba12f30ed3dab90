/*
 * Checks how a caller picks an opponent, from the player list that is sent to the opponent left in
 * the session's Game. Each test stores a player file, queues replies to the expected prompts on a
 * ScriptedCaller and runs ChooseOpponent. It then compares the bytes sent, either raw, stripped of
 * colour or drawn on a screen, and often the chosen record's fields. The player file, the caller's
 * own record number and balance, and the replies must be in place before the call, because the
 * list, the refusals and the Dealer's balance follow from them. Later tests cover paging over long
 * files and how much of the file is read.
 */
#include "game/opponents.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "game/visit_records.h"
#include "support/counting.h"
#include "support/game_test_support.h"

namespace zendaro {
namespace {

using test::Attr;
using test::CallerScreen;
using test::Count;
using test::DoorFixture;
using test::Plain;
using test::ScriptedCaller;

// Only the tail of the question, since the full text is broken up by colour codes; this part goes
// out in one piece after the last of them.
const std::string kChoice = "=0? ";
// Tail of the pause that follows each refusal; the list comes back once it is answered.
const std::string kPause = ") to continue? ";

// The defaults describe someone who accepts live opponents. The stop total is text, as in the
// record, so a test can store a letter there.
PlayerRecord Player(const std::string& first, const std::string& last, float balance,
                    const std::string& stop = "5", const std::string& plays = "y") {
  return PlayerRecord{first, last, balance, stop, plays};
}

// Pads an entry to the 39 cells of one column: "  7. P7 X  $7" has 13 characters and gets 26
// spaces. The entry must not exceed 39, because the subtraction is unsigned and would wrap to a
// huge count.
std::string Column(const std::string& entry) {
  return entry + std::string(39 - entry.size(), ' ');
}

struct OpponentFixture : DoorFixture {
  // A balance of 100 gives the Dealer 1000, ten times as much. Record 2 is the caller's own, so it
  // is left out of the list and refused as a choice. The "y" is needed for a list to be shown at
  // all.
  OpponentFixture() {
    Remote();
    Game& g = door->session.Game;
    g.callerBalance = 100;
    g.callerRecordNumber = 2;
    g.callerPlaysOthers = "y";
  }
  // Records are joined end to end, so a player's place in the vector, counted from 1, is the
  // record number the caller types.
  void Players(const std::vector<PlayerRecord>& players) {
    std::string bytes;
    for (const auto& p : players) bytes += EncodePlayer(p);
    files.Put(kPlayerFileName, bytes);
  }
  // Twelve records, the caller's second.
  void TwelvePlayers() {
    // The odd records each serve a case: BOB (3) has a negative balance and can match no bet, SUE
    // (4) does not play live users, and ZED (5) has a letter as stop total.
    std::vector<PlayerRecord> players = {
        Player("MARY ANN", "Van dyke", 250), Player("JOHN", "Smith", 100),
        Player("BOB", "Jones", -20, "3"),    Player("SUE", "Lee", 75, "x", "n"),
        Player("ZED", "Quux", 10, "q"),
    };
    // The balance equals the record number, so a listed line shows at once whether name, number
    // and score came from the same record.
    for (int r = 6; r <= 12; ++r) players.push_back(Player("P" + std::to_string(r), "X", r));
    Players(players);
  }
  // Runs the choice to its normal return and hands back what was sent. A reply still pending means
  // that its prompt never came, so a missing question fails the test even if the output is not
  // looked at.
  std::string Choose(ScriptedCaller& caller) {
    bool ended = RunUntilEnd([&] { ChooseOpponent(*door); });
    EXPECT_FALSE(ended);
    EXPECT_EQ(caller.Pending(), 0u) << caller.Waiting();
    return TakeOutput();
  }
};

// Checks the layout cell by cell: 39 cells, a divider in column 40, another 39, and a blank 80th.
TEST(Opponents, TwoColumnListCellExact) {
  OpponentFixture f;
  f.TwelvePlayers();
  ScriptedCaller caller(f.line);
  caller.Answer(kChoice, "1");
  std::string out = f.Choose(caller);
  LocalScreen screen = CallerScreen(out);
  EXPECT_EQ(screen.RowText(2),
            " User number, name and score.            User number, name and score.           ");
  EXPECT_EQ(screen.RowText(3), std::string(39, '-') + "+" + std::string(39, '-') + " ");
  // Spaces inside stored names are dropped for display, so "MARY ANN" and "Van dyke" become
  // MARYANN Vandyke.
  EXPECT_EQ(screen.RowText(4),
            Column("  0. The Dealer  $1000") + "|" + Column("  1. MARYANN Vandyke  $250") + " ");
  // With the caller's record 2 left out, 3 follows 1 directly, and from here the odd numbers stand
  // on the left.
  EXPECT_EQ(screen.RowText(5),
            Column("  3. BOB Jones  $-20") + "|" + Column("  4. SUE Lee  $75") + " ");
  EXPECT_EQ(screen.RowText(6), Column("  5. ZED Quux  $10") + "|" + Column("  6. P6 X  $6") + " ");
  EXPECT_EQ(screen.RowText(7), Column("  7. P7 X  $7") + "|" + Column("  8. P8 X  $8") + " ");
  // The Dealer and eleven players make twelve entries, which fill six rows, 4 to 9.
  EXPECT_EQ(screen.RowText(9), Column(" 11. P11 X  $11") + "|" + Column(" 12. P12 X  $12") + " ");
  EXPECT_EQ(screen.RowText(10), std::string(80, ' '));
  EXPECT_EQ(screen.RowText(11).substr(0, 16), "\\ 30 min. left \\");

  EXPECT_EQ(screen.At(2, 2).attr, Attr(Colour::Cyan));
  EXPECT_EQ(screen.At(3, 40).attr, Attr(Colour::Magenta));
  // Columns count from 1. On the left the name starts at 6 and its red runs through the gap up to
  // 17, with the dollar sign at 18. On the right the 15-letter name ends at 60, and the gap at 61
  // and 62 is already yellow.
  const struct {
    int col;
    Colour colour;
  } cells[] = {{1, Colour::White},    {5, Colour::White},   {6, Colour::Red},
               {17, Colour::Red},     {18, Colour::Yellow}, {22, Colour::Yellow},
               {40, Colour::Magenta}, {41, Colour::White},  {46, Colour::Red},
               {61, Colour::Yellow},  {62, Colour::Yellow}};
  for (const auto& c : cells) EXPECT_EQ(screen.At(4, c.col).attr, Attr(c.colour)) << c.col;

  std::string text = Plain(out);
  EXPECT_THAT(text, testing::HasSubstr(Column(" 12. P12 X  $12") +
                                       "\r\n\r\r\n\r\\ 30 min. left \\ "
                                       "Choose your opponent's number ( <\xC4\xC4\xD9 )=0? "));
  EXPECT_THAT(out, testing::HasSubstr("\x1b[1;34mChoose your opponent's number \x1b[1;36m("));
  EXPECT_THAT(out, testing::HasSubstr("\x1b[1;34m=0? "));

  const Opponent& o = f.door->session.Game.opponent;
  EXPECT_EQ(o.name, "MARYANN Vandyke");
  // The name fields keep the record's form, inner space included and padded to 15 characters; only
  // the joined name above is tidied.
  EXPECT_EQ(o.firstName, "MARY ANN       ");
  EXPECT_EQ(o.lastName, "Van dyke       ");
  EXPECT_EQ(o.balance, 250);
  // Both balances start equal when the opponent is chosen.
  EXPECT_EQ(o.startBalance, 250);
  EXPECT_EQ(o.stopTotal, 5);
  EXPECT_EQ(o.playsOthers, "y");
  EXPECT_EQ(o.recordNumber, 1);
}

// A name planted in the player file with terminal commands in it reaches the next caller
// with its control bytes as spaces, in the list and through the game.
TEST(Opponents, ControlBytesInAStoredNameAreShownAsSpaces) {
  OpponentFixture f;
  f.Players({Player("EVIL\x1b[2J", "X\x1b]0;t\x07", 50), Player("JOHN", "Smith", 100)});
  ScriptedCaller caller(f.line);
  caller.Answer(kChoice, "1");
  std::string out = f.Choose(caller);
  // Colour codes begin with the same escape byte, so these checks look for the planted sequences
  // and not for escapes in general.
  EXPECT_THAT(out, testing::Not(testing::HasSubstr("\x1b[2J")));
  EXPECT_THAT(out, testing::Not(testing::HasSubstr("\x1b]")));
  EXPECT_EQ(out.find('\x07'), std::string::npos);
  EXPECT_THAT(out, testing::HasSubstr("  1. \x1b[1;31mEVIL [2J X ]0;t ")) << Plain(out);
  const Opponent& o = f.door->session.Game.opponent;
  // Each control byte becomes one space, and these spaces stay, even the last one from the bell,
  // although the record's own padding is removed.
  EXPECT_EQ(o.name, "EVIL [2J X ]0;t ");
  EXPECT_EQ(o.firstName, "EVIL\x1b[2J       ");  // the record keeps its bytes
}

TEST(Opponents, EveryRefusalThenTheListAgain) {
  OpponentFixture f;
  f.TwelvePlayers();
  ScriptedCaller caller(f.line);
  // In turn: the caller's own record, a number past the twelfth record, 4.7 cut to SUE's 4, BOB
  // with -20, and at last ZED, who is accepted.
  caller.Answer(kChoice, "2")
      .Answer(kPause, "")
      .Answer(kChoice, "13")
      .Answer(kPause, "")
      .Answer(kChoice, "4.7")
      .Answer(kPause, "")
      .Answer(kChoice, "3")
      .Answer(kPause, "")
      .Answer(kChoice, "5");
  std::string out = f.Choose(caller);
  const char* refusals[] = {"You can't play against yourself! Choose another player.",
                            "That is not a valid opponent's number!",
                            "The opponent number you picked is not playing live users!",
                            "The opponent you chose cannot match any of your bets!"};
  size_t at = 0;
  for (const char* refusal : refusals) {
    // Each search starts from the previous hit, so the refusals must come in this order. Once one
    // is missing, the position is npos and the later ones fail as well.
    at = out.find(std::string("\x1b[1;31m") + refusal + "\r\n\r", at);
    EXPECT_NE(at, std::string::npos) << refusal;
  }
  // One list before each of the five answers, each on a cleared screen.
  EXPECT_EQ(Count(out, " User number, name and score. "), 5u);
  EXPECT_EQ(Count(out, "\f"), 5u);
  const Opponent& o = f.door->session.Game.opponent;
  EXPECT_EQ(o.name, "ZED Quux");
  EXPECT_EQ(o.stopTotal, 0);  // a letter in the stop-total field never draws
  EXPECT_EQ(o.recordNumber, 5);
}

// Floats just below 5 lie about 0.0000005 apart, so 4.99999999 rounds up to 5 before the fraction
// is cut. Read as a double it would give 4 and SUE's refusal.
TEST(Opponents, TheNumberIsReadAsA32BitReal) {
  OpponentFixture f;
  f.TwelvePlayers();
  ScriptedCaller caller(f.line);
  caller.Answer(kChoice, "4.99999999");  // 5 as a 32-bit real, not SUE's 4
  const std::string out = f.Choose(caller);
  EXPECT_THAT(out, testing::Not(testing::HasSubstr("not playing live users")));
  EXPECT_EQ(f.door->session.Game.opponent.recordNumber, 5);
}

// Text without a number counts as 0 and 0.9 is cut to 0, so these replies take the Dealer without
// a refusal or a second list.
TEST(Opponents, NoNumberOrBelowOnePicksTheDealer) {
  for (const char* reply : {"", "0", "-3", "abc", "0.9"}) {
    // A new fixture for each reply, so that a Dealer left from the reply before cannot make the
    // check pass.
    OpponentFixture f;
    f.TwelvePlayers();
    ScriptedCaller caller(f.line);
    caller.Answer(kChoice, reply);
    f.Choose(caller);
    const Opponent& o = f.door->session.Game.opponent;
    EXPECT_EQ(o.name, "The Dealer") << reply;
    // The round's messages put this field after "for", which gives "for him" with the Dealer.
    EXPECT_EQ(o.firstName, "him");
    EXPECT_EQ(o.balance, 1000);
    EXPECT_EQ(o.startBalance, 1000);
    EXPECT_EQ(o.stopTotal, 9);
    EXPECT_EQ(o.recordNumber, 0);
  }
}

// Ten times 1e38 is beyond the float range of about 3.4e38 and would become infinity, so the
// Dealer's balance is held at the largest float. An infinite caller balance ends at the same
// value.
TEST(Opponents, TheDealerOfAHugeBalanceStaysFinite) {
  for (float balance : {1e38f, std::numeric_limits<float>::infinity()}) {
    OpponentFixture f;
    f.door->session.Game.callerBalance = balance;
    f.TwelvePlayers();
    ScriptedCaller caller(f.line);
    caller.Answer(kChoice, "");
    const std::string text = Plain(f.Choose(caller));
    EXPECT_THAT(text, testing::HasSubstr("The Dealer  $3.402823E+38")) << text;
    EXPECT_EQ(f.door->session.Game.opponent.balance, std::numeric_limits<float>::max());
  }
}

TEST(Opponents, CallerWhoPlaysOnlyTheDealerSeesNoList) {
  OpponentFixture f;
  f.TwelvePlayers();
  f.door->session.Game.callerPlaysOthers = "n";
  f.door->session.Game.callerBalance = 250;
  // Called directly and with no scripted replies, because this caller must not be asked anything.
  ChooseOpponent(*f.door);
  EXPECT_EQ(f.TakeOutput(), "");
  EXPECT_EQ(f.door->session.Game.opponent.name, "The Dealer");
  EXPECT_EQ(f.door->session.Game.opponent.balance, 2500);
}

TEST(Opponents, OnlyTheCallerListsTheDealerAlone) {
  OpponentFixture f;
  f.door->session.Game.callerRecordNumber = 1;
  f.Players({Player("JOHN", "Smith", 100)});
  ScriptedCaller caller(f.line);
  caller.Answer(kChoice, "");
  std::string text = Plain(f.Choose(caller));
  // The leading dash ties the match to the end of the ruled line, so the Dealer must be the first
  // entry. The divider is sent even though the right column stays empty, and the row is still
  // ended.
  EXPECT_THAT(text, testing::HasSubstr("-\r\n\r" + Column("  0. The Dealer  $1000") +
                                       "|\r\n\r\r\n\r\\ 30 min."))
      << text;
}

TEST(Opponents, LongEntriesAreShortenedToKeepTheColumns) {
  OpponentFixture f;
  // The Dealer's 12345670 has eight digits and is shown with an exponent, while seven digits are
  // written out in full, as in -1234567 below.
  f.door->session.Game.callerBalance = 1234567;
  f.Players({Player("ABCDEFGHIJKLMNO", "PQRSTUVWXYZABCD", -1234567), Player("JOHN", "Smith", 100),
             Player("ABCDEFGHIJKLMNO", "PQRSTUVWXYZABCD", 12345670)});
  ScriptedCaller caller(f.line);
  caller.Answer(kChoice, "");
  std::string out = f.Choose(caller);
  LocalScreen screen = CallerScreen(out);
  // Number, name and balance make 39 whatever the balance's length: the names give way.
  EXPECT_EQ(screen.RowText(4), Column("  0. The Dealer  $1.234567E+07") + "|" +
                                   "  1. ABCDEFGHIJKLMNO PQRSTUV  $-1234567" + " ");
  // The number takes 5 cells, the gap 2 and this balance 13, which leaves 19 for the names: 15
  // letters, a space and PQR.
  EXPECT_EQ(screen.RowText(5), "  3. ABCDEFGHIJKLMNO PQR  $1.234567E+07|" + std::string(40, ' '));
  EXPECT_EQ(screen.At(5, 40).attr, Attr(Colour::Magenta));
}

TEST(Opponents, TornLastRecordIsNeitherListedNorChosen) {
  OpponentFixture f;
  f.TwelvePlayers();
  std::string bytes = f.files.Get(kPlayerFileName);
  // Twenty bytes are less than a whole record, so 13 must stay an invalid number. Put gets the old
  // bytes again because it sets the file's entire content.
  f.files.Put(kPlayerFileName, bytes + EncodePlayer(Player("TORN", "Record", 500)).substr(0, 20));
  ScriptedCaller caller(f.line);
  caller.Answer(kChoice, "13").Answer(kPause, "").Answer(kChoice, "");
  std::string out = f.Choose(caller);
  EXPECT_THAT(out, testing::Not(testing::HasSubstr("TORN")));
  EXPECT_THAT(out, testing::HasSubstr("That is not a valid opponent's number!"));
}

// Record r is named P and its number and holds r dollars, so each expected line can be worked out
// from the record number.
std::vector<PlayerRecord> Numbered(int count) {
  std::vector<PlayerRecord> players;
  for (int r = 1; r <= count; ++r) players.push_back(Player("P" + std::to_string(r), "X", r));
  return players;
}

const std::string kMore = "\r\n\r\\ 30 min. left \\ More: (H)elp? ";

// The Dealer and 39 players fill 20 full rows before the pause. Records 41 to 45 follow, and the
// last of them stands alone on the left.
TEST(Opponents, FortyFiveStoredPlayersPauseOnceAtTheEndOfARow) {
  OpponentFixture f;
  f.door->session.Game.callerRecordNumber = 10;
  f.Players(Numbered(45));
  ScriptedCaller caller(f.line);
  caller.Answer(")elp? ", "").Answer(kChoice, "");
  std::string text = Plain(f.Choose(caller));
  EXPECT_EQ(Count(text, "More: (H)elp? "), 1u);
  // The 39th entry shown is record 40 (the caller's 10 is left out), in the right column.
  EXPECT_THAT(text, testing::HasSubstr("|" + Column(" 40. P40 X  $40") + "\r\n\r" + kMore)) << text;
  EXPECT_THAT(text, testing::HasSubstr(")elp? \r\r\n\r" + Column(" 41. P41 X  $41") + "|"));
  EXPECT_THAT(text, testing::HasSubstr(Column(" 45. P45 X  $45") + "|\r\n\r\r\n\r\\ 30 min."));
}

// The first pause comes after 39 players and the next after 44 more, at record 83, which is 22
// further rows. The spaces around the N do not keep it from stopping the list.
TEST(Opponents, PausesEveryFortyFourMoreUntilStopped) {
  OpponentFixture f;
  f.door->session.Game.callerRecordNumber = 100;
  f.Players(Numbered(100));
  ScriptedCaller caller(f.line);
  caller.Answer(")elp? ", "").Answer(")elp? ", " N ").Answer(kChoice, "");
  std::string text = Plain(f.Choose(caller));
  EXPECT_EQ(Count(text, "More: (H)elp? "), 2u);
  EXPECT_THAT(text, testing::HasSubstr(Column(" 39. P39 X  $39") + "\r\n\r" + kMore));
  EXPECT_THAT(text, testing::HasSubstr(Column(" 83. P83 X  $83") + "\r\n\r" + kMore));
  // Stopped: nothing after record 83, the row was already ended, then the empty line.
  EXPECT_THAT(text, testing::Not(testing::HasSubstr(" 84. P84")));
  EXPECT_THAT(text, testing::HasSubstr(")elp?  N \r\r\n\r\r\n\r\\ 30 min. left \\ Choose")) << text;
  // The stop applies to this list alone; if it stayed set, it could carry over into a later
  // display.
  EXPECT_FALSE(f.door->paging.StopRequested);
  EXPECT_FALSE(f.door->paging.NonStop);
}

// Counts the bytes read through it, to show how much of a file a step takes in.
class ReadCountingFiles : public test::FilesWrapper {
 public:
  explicit ReadCountingFiles(Files& inner) : FilesWrapper(inner) {}
  // Wraps each file it opens and gives it the shared counter, so the total runs over all opens.
  // The files hold a reference to that counter, so this object must outlive them.
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override {
    return std::make_unique<CountingFile>(FilesWrapper::Open(path, mode), bytesRead);
  }
  uint64_t bytesRead = 0;

 private:
  class CountingFile : public test::FileWrapper {
   public:
    CountingFile(std::unique_ptr<File> inner, uint64_t& count)
        : FileWrapper(std::move(inner)), count_(count) {}
    std::string ReadAt(uint64_t offset, size_t size) override {
      std::string bytes = FileWrapper::ReadAt(offset, size);
      // Counts the bytes that came back, not the size asked for, so a read cut short by the end of
      // the file is not overstated.
      count_ += bytes.size();
      return bytes;
    }

   private:
    uint64_t& count_;
  };
};

// A big board stopped at its first pause: the list took in a small part of the file, not
// every record.
TEST(Opponents, AListStoppedAtItsFirstPauseReadsLittleOfTheFile) {
  OpponentFixture f;
  f.Players(Numbered(100000));
  ReadCountingFiles counting(f.files);
  // Swapped in after the player file is stored and before the choice, so that the list's reads
  // pass through the counter.
  f.door->platform.files = &counting;
  ScriptedCaller caller(f.line);
  caller.Answer(")elp? ", "N").Answer(kChoice, "");
  std::string text = Plain(f.Choose(caller));
  EXPECT_THAT(text, testing::HasSubstr(Column(" 40. P40 X  $40") + "\r\n\r" + kMore));
  EXPECT_THAT(text, testing::Not(testing::HasSubstr(" 41. P41")));
  // The limit is a quarter of the file, 25,000 records' worth, which leaves room for reading in
  // blocks but fails if the whole file is loaded.
  EXPECT_LT(counting.bytesRead, 100000u * kPlayerRecordSize / 4);
}

TEST(Opponents, NonStopListsTheRestAndThreeDigitNumbersAlign) {
  OpponentFixture f;
  f.Players(Numbered(123));
  f.door->paging.NonStop = true;  // left over from an earlier display: the list starts afresh
  ScriptedCaller caller(f.line);
  caller.Answer(")elp? ", "ns").Answer(kChoice, "");
  std::string out = f.Choose(caller);
  std::string text = Plain(out);
  // Exactly one pause proves two things: the leftover NonStop was cleared, or there would be none,
  // and "ns" took effect, or a second would follow among the 122 players.
  EXPECT_EQ(Count(text, "More: (H)elp? "), 1u);
  // Numbers are set right in three places, so the names start in the same cell for 7, 12 and 123.
  EXPECT_THAT(text, testing::HasSubstr(Column("  7. P7 X  $7")));
  EXPECT_THAT(text, testing::HasSubstr(Column(" 12. P12 X  $12")));
  // 122 entries shown: record 123 is the last, in the left column, and its row is ended.
  EXPECT_THAT(
      text, testing::HasSubstr("\r\n\r" + Column("123. P123 X  $123") + "|\r\n\r\r\n\r\\ 30 min."));
  EXPECT_FALSE(f.door->paging.NonStop);
}

}  // namespace
}  // namespace zendaro
