// Whole visits, from start-up to the end of the program, over the fakes: what reaches the
// caller, and the drop file, player file, game log and bulletins the visit leaves behind.
#include <gtest/gtest.h>

#include "console_test_helpers.h"
#include "game_test_support.h"
#include "records/player_file.h"
#include "session/text.h"
#include "support/visit_harness.h"

namespace zendaro::test {
namespace {

const std::string kGreen = "\x1b[1;32m";
const std::string kRed = "\x1b[1;31m";
const std::string kBlue = "\x1b[1;34m";
const std::string kWhite = "\x1b[1;37m";
// The script matches what is sent on the line, colour codes included, so the prompt has to carry
// the escape sequence that comes before the dollar sign. The checks made after a visit mostly
// search the output through Plain instead and so leave the codes out.
const std::string kScoreBet = "=quit? \x1b[1;35m$";
const std::string kTimeBet = "minutes to bet with.\r\n\r";
const std::string kEnter = ") to continue? ";
const char* const kLog = "ZENDARO.LOG";
const char* const kErrorLog = "DoorErro.rs!";
constexpr double kStart = 14 * 3600 + 30 * 60;  // the fake clock's 14:30:00
// The times expected in the log follow from this value. The opening takes 5 answers (25 seconds),
// enrolment and each round 3 (15 seconds), and quitting 2 (10 seconds). One further second passes
// during the visit itself. Changing this value, or adding a prompt before a game is settled, moves
// those times.
constexpr double kThink = 5;                    // seconds the caller takes for each answer

// The caller's side of a visit, prompt by prompt.
class Caller {
 public:
  // The script works on the fixture's own line and clock, so the caller must be created before Run
  // is called and stay alive until it returns.
  explicit Caller(VisitFixture& f) : script_(f.line) { script_.Thinking(f.clock, kThink); }
  Caller& Answer(const std::string& text, const std::string& reply) {
    script_.Answer(text, reply);
    return *this;
  }
  Caller& HangUp(const std::string& text) {
    script_.HangUp(text);
    return *this;
  }
  // Banner, title, no instructions, no results, then the stake question.
  Caller& Opening(const std::string& stake) {
    // An empty reply takes the default shown in the prompt: the instructions are declined with an
    // empty line, while the results, which default to yes, need an explicit "n". The order must
    // match the visit's prompts, because a step that is never reached stays pending and fails
    // EXPECT_ENDED.
    return Answer(kEnter, "")
        .Answer(kEnter, "")
        .Answer("=no? ", "")
        .Answer("=yes? ", "n")
        .Answer("=S(core)? ", stake);
  }
  // Playable, stopping at 6.
  Caller& Enrol() { return Answer("=yes? ", "").Answer("=9? ", "6").Answer(kEnter, ""); }
  // The empty reply to the second prompt takes its default, no. Time games must pass kTimeBet,
  // since the score prompt does not appear in them and the script would wait for it in vain.
  Caller& Round(const std::string& bet, const std::string& prompt = kScoreBet) {
    return Answer(prompt, bet).Answer("=no? ", "").Answer(kEnter, "");
  }
  // An empty bet asks to stop. The question after it defaults to no, so only the explicit "y" ends
  // the game.
  Caller& Quit(const std::string& prompt = kScoreBet) {
    return Answer(prompt, "").Answer("=no? ", "y");
  }
  // Sees the rankings, then the closing screen comes.
  Caller& Rankings() { return Answer("=yes? ", "").Answer(kEnter, ""); }
  size_t Pending() const { return script_.Pending(); }
  std::string Waiting() const { return script_.Waiting(); }

 private:
  ScriptedCaller script_;
};

// Hands (caller's first, then the opponent's) for a round the caller wins, 8 against 7 (the
// dealer draws a third card), and one the caller loses, 2 against 6.
std::vector<Hand> WonThenLost() {
  return {HandOf(4, 4), HandOf(2, 2, 3), HandOf(1, 1), HandOf(3, 3)};
}

// Builds the coloured farewell as it goes out on the line. The indent is worked out from the text
// without its colour codes, which take no columns: for JOHN in the afternoon the text has 55
// characters, so (80 - 55) / 2 gives 12 spaces. The text must not be longer than 80 characters,
// because the subtraction is unsigned.
std::string Farewell(const std::string& part = "afternoon", const std::string& name = "JOHN") {
  const std::string whole =
      "Have a good " + part + ", " + name + ". Returning to " + VisitFixture::kBbsName + " ...";
  return kWhite + std::string((80 - whole.size()) / 2, ' ') + "Have a good " + part + ", " + kRed +
         name + kWhite + ". Returning to " + kBlue + VisitFixture::kBbsName + kWhite + " ...\r\n\r";
}

// Gives one complete entry. Tests compare it with the whole log file, so a game settled twice,
// which would append a second entry, fails the comparison.
std::string LogEntry(const std::string& time, const std::string& result) {
  return "\r\nOn 06-01-1989 at " + time + " -\r\n" + result + "\r\n";
}

// What the drop file must hold after the visit: the bytes the BBS wrote, but for the minutes
// remaining and the credit minutes.
std::string DropFileAfter(const VisitFixture& f, int16_t minutes, int16_t credit) {
  // Starting from the fixture's copy of the original bytes means that the comparison covers the
  // complete record: a field the door changed by mistake shows up as well as a wrong minute count.
  SampleDropFile expected;
  expected.bytes = f.dropAsWritten;
  return expected.Minutes(minutes).Credit(credit).bytes;
}

// Reads the fake clock at the moment of the call, so it gives the length of the visit only once
// Run has returned.
double Elapsed(VisitFixture& f) {
  return f.door->Now() - kStart;
}

// Whole minutes left after `seconds` (the drop file's 30 minutes and what was won or lost)
// less the time the visit took.
int16_t MinutesLeft(VisitFixture& f, double seconds) {
  // Rounds to the nearest minute, with exact halves going to the even one. For example, 1800
  // seconds less a visit of 100 leaves 1700, or 28.3 minutes, which gives 28; exactly 28.5 would
  // also give 28.
  return static_cast<int16_t>(RoundHalfEven((seconds - Elapsed(f)) / 60.0));
}

// Tests join these records in file order and compare the result with the whole player file, so the
// position of a record, and the bytes of those that must stay untouched, are checked too.
std::string PlayerBytes(const std::string& first, const std::string& last, float balance,
                        const std::string& stop, const std::string& plays) {
  return EncodePlayer(PlayerRecord{first, last, balance, stop, plays});
}

// This is a macro so that a failure is reported at the line of the test that uses it, and the
// do/while makes it a single statement. Both arguments are evaluated more than once, so pass plain
// variables. A pending count of zero proves that the visit reached each scripted prompt; otherwise
// the text still waited for is printed.
#define EXPECT_ENDED(outcome, caller)                        \
  do {                                                       \
    EXPECT_TRUE((outcome).ended) << (outcome).escaped;       \
    EXPECT_EQ((outcome).exitCode, 0);                        \
    EXPECT_EQ((caller).Pending(), 0u) << (caller).Waiting(); \
  } while (0)

// The newcomer starts with $100 and the dealer with $1000. Winning 50 gives 150 against 950, and
// losing 30 then leaves the caller with 120. That is the balance stored, ranked and posted, while
// the log gives the gain of 20.
TEST(VisitScenario, NewCallerPlaysTheDealerForScore) {
  VisitFixture f;
  StackedDeck deck(*f.door, WonThenLost());
  Caller caller(f);
  caller.Opening("s").Enrol();
  caller.Answer("=0? ", "").Round("50").Round("30").Quit().Rankings();
  VisitOutcome outcome = f.Run();
  EXPECT_ENDED(outcome, caller);
  // Two rounds with two hands each: a different count would mean that a round was skipped or an
  // extra one was dealt.
  EXPECT_EQ(deck.deals, 4);

  const std::string text = Plain(f.line.output);
  EXPECT_NE(text.find("\f\r\n\r                           Quillon Software - Zendaro\r\n\r"),
            std::string::npos);
  EXPECT_NE(text.find("                                     Z E N\r\n\r"), std::string::npos);
  EXPECT_EQ(text.find("How to play."), std::string::npos);  // no instructions
  EXPECT_EQ(text.find("List results"), std::string::npos);  // no results
  EXPECT_NE(text.find("Shuffling the six decks of cards ..........\r\n\r\r\n\r"),
            std::string::npos);
  EXPECT_NE(text.find("\\ 30 min. left \\ Play for extra (T)ime, or for (S)core"),
            std::string::npos);
  EXPECT_NE(text.find("Welcome to Quillon Software's casino, JOHN!"), std::string::npos);
  EXPECT_NE(text.find("  0. The Dealer  $1000                 |\r\n\r\r\n\r"), std::string::npos);
  EXPECT_NE(text.find("The winner this round is ... you!"), std::string::npos);
  EXPECT_NE(text.find("You currently have $150 to bet with.\r\n\r"
                      "Your opponent, The Dealer, has $950 left to play with."),
            std::string::npos);
  EXPECT_NE(text.find("The winner this round is ... The Dealer!"), std::string::npos);
  EXPECT_NE(text.find("\f\r\n\r\r\n\rRanking users ...\r\n\r\r\n\r"), std::string::npos);
  EXPECT_NE(text.find("   1. JOHN Smith  " + std::string(26, '.') + "  $120\r\n\r"),
            std::string::npos);
  EXPECT_NE(text.find("                                  Zendaro 1.0\r\n\r"
                      "                           Zendaro Multi-Player Door\r\n\r"),
            std::string::npos);
  EXPECT_NE(text.find("Updating bulletins with the latest top ten scores ..."), std::string::npos);
  const std::string farewell = Farewell();
  // This must stop the test before the next line does its subtraction: with a shorter output the
  // unsigned result would wrap round and substr would throw.
  ASSERT_GE(f.line.output.size(), farewell.size());
  // Comparing the raw tail of the output checks the colours and also that nothing is sent to the
  // caller after the farewell.
  EXPECT_EQ(f.line.output.substr(f.line.output.size() - farewell.size()), farewell);
  EXPECT_EQ(Count(text, "Have a good"), 1u);
  EXPECT_NE(RowWith(f.screen, "Have a good afternoon, JOHN. Returning to Zen Board ..."), 0);

  EXPECT_EQ(f.files.Get(kPlayerFileName), PlayerBytes("JOHN", "Smith", 120, "6", "y"));
  // There are 17 answers before settlement: 5 for the opening, 3 to enrol, 1 for the opponent, 6
  // for two rounds and 2 to quit. They take 85 seconds, and the visit's own second makes it 86
  // after 14:30:00.
  EXPECT_EQ(f.files.Get(kLog),
            LogEntry("14:31:26", "JOHN Smith played The Dealer for score and won $20."));
  // The two bulletins hold the same ranking, this one with colour codes and the other in plain
  // text. The dots fill the name up to 36 characters, so the 10 of "JOHN Smith" get 26.
  EXPECT_NE(f.files.Get("blttopg").find("JOHN Smith  \x1b[1;35m" + std::string(26, '.') +
                                        "\x1b[1;32m  $120\r\n"),
            std::string::npos);
  EXPECT_NE(f.files.Get("blttop").find("JOHN Smith  " + std::string(26, '.') + "  $120\r\n"),
            std::string::npos);
  EXPECT_EQ(f.door->dropFileWrites, 1);
  EXPECT_GT(Elapsed(f), 60);
  // A Score game does not move minutes: the 1800 seconds shrink only by the length of the visit,
  // and the credit stays at 7.
  EXPECT_EQ(f.files.Get(VisitFixture::kDropFile), DropFileAfter(f, MinutesLeft(f, 1800), 7));
  EXPECT_FALSE(f.files.Has(kErrorLog));
  EXPECT_TRUE(f.line.closed);
  EXPECT_EQ(f.line.dtrRaised, 1);
}

// The loan is playing money and is taken off again before the balance is stored. Losing 60 of the
// 100 leaves 40, which is stored as -60; winning 50 leaves 150, which is stored as 50. The log
// reports the result of play alone.
TEST(VisitScenario, ABrokeCallerIsLentAHundredAndPaysItBack) {
  struct Case {
    std::vector<Hand> hands;
    std::string bet;
    float stored;
    std::string result;
    std::string ranked;
  } cases[] = {
      {{HandOf(1, 1), HandOf(3, 3)}, "60", -60, "lost $60.", "$-60"},
      {{HandOf(4, 4), HandOf(2, 2, 3)}, "50", 50, "won $50.", "$50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    VisitFixture f;
    // Another player comes first in the file, so the caller's result has to be written to the
    // second record and leave these bytes as they are.
    const std::string other = PlayerBytes("BOB", "Jones", 40, "0", "n");
    f.files.Put(kPlayerFileName, other + PlayerBytes("JOHN", "Smith", 0, "5", "y"));
    StackedDeck deck(*f.door, c.hands);
    Caller caller(f);
    // The empty stake reply chooses a Score game, as the log entry below confirms. The caller is
    // already on file, so there is no enrolment, and the first continue prompt follows the notice
    // about the loan.
    caller.Opening("").Answer(kEnter, "").Answer("=0? ", "0").Round(c.bet).Quit().Rankings();
    VisitOutcome outcome = f.Run();
    EXPECT_ENDED(outcome, caller);

    const std::string text = Plain(f.line.output);
    EXPECT_NE(text.find("\r\n\rUh-oh! You don't have any money, we'll LEND you $100 to start!"
                        "\r\n\r\r\n\r"),
              std::string::npos);
    EXPECT_EQ(text.find("Welcome to Quillon Software's casino"), std::string::npos);
    EXPECT_NE(text.find("You currently have $100 to bet with."), std::string::npos);
    // The stored balance (what the game left on top of the old 0) is what is ranked.
    EXPECT_NE(text.find("JOHN Smith  " + std::string(26, '.') + "  " + c.ranked + "\r\n\r"),
              std::string::npos);
    EXPECT_EQ(f.files.Get(kPlayerFileName),
              other + PlayerBytes("JOHN", "Smith", c.stored, "5", "y"));
    EXPECT_EQ(f.files.Get(kLog),
              LogEntry("14:31:01", "JOHN Smith played The Dealer for score and " + c.result));
    EXPECT_EQ(f.door->dropFileWrites, 1);
    EXPECT_EQ(f.files.Get(VisitFixture::kDropFile), DropFileAfter(f, MinutesLeft(f, 1800), 7));
  }
}

// A win or loss moves both the time left and the credit minutes. With 5 minutes won, the 1800
// seconds become 2100 before the length of the visit is taken off, and the credit goes from 7 to
// 12; with 5 lost they become 1500 and 2.
TEST(VisitScenario, TimeGamesMoveTheCallersMinutes) {
  struct Case {
    const char* name;
    std::vector<Hand> hands;
    int won;  // minutes the caller won (negative: lost)
    std::string result;
  } cases[] = {
      {"won", {HandOf(4, 4), HandOf(2, 2, 3)}, 5, "won 5 minutes!"},
      {"lost", {HandOf(1, 1), HandOf(3, 3)}, -5, "lost 6 minutes!"},
      {"tied", {HandOf(3, 3), HandOf(2, 4)}, 0, "tied for 0 minutes!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VisitFixture f;
    StackedDeck deck(*f.door, c.hands);
    Caller caller(f);
    // Rankings is left out on purpose: a Time game never asks about them, so those steps would
    // stay pending.
    caller.Opening("t").Round("5", kTimeBet).Quit(kTimeBet);
    VisitOutcome outcome = f.Run();
    EXPECT_ENDED(outcome, caller);

    const std::string text = Plain(f.line.output);
    // The first bet comes after five answers, when about 29.6 minutes are left, which is shown as
    // 30.
    EXPECT_NE(text.find("You currently have 30 minutes to bet with.\r\n\r"
                        "Your opponent, The Dealer, has 44 minutes to bet with."),
              std::string::npos);
    EXPECT_NE(text.find("Your opponent, The Dealer, has " + std::to_string(44 - c.won) +
                        " minutes to bet with."),
              std::string::npos);
    // No player file, no rankings, no bulletins.
    EXPECT_EQ(text.find("Ranking users"), std::string::npos);
    EXPECT_EQ(text.find("Updating bulletins"), std::string::npos);
    EXPECT_NE(text.find("Brought to you by Quillon Software"), std::string::npos);
    // Goes through the record of file operations instead of looking at what exists at the end, so
    // even an attempt to open the player file in a Time game fails the test.
    for (const std::string& entry : f.files.log)
      EXPECT_EQ(entry.find(kPlayerFileName), std::string::npos) << entry;
    EXPECT_FALSE(f.files.Has("blttop"));
    EXPECT_FALSE(f.files.Has("blttopg"));
    const std::string farewell = Farewell();
    EXPECT_EQ(f.line.output.substr(f.line.output.size() - farewell.size()), farewell);

    EXPECT_EQ(f.files.Get(kLog),
              LogEntry("14:30:51", "JOHN Smith played The Dealer for time and " + c.result));
    EXPECT_EQ(f.door->dropFileWrites, 1);
    EXPECT_EQ(f.files.Get(VisitFixture::kDropFile),
              DropFileAfter(f, MinutesLeft(f, 1800 + 60 * c.won), static_cast<int16_t>(7 + c.won)));
  }
}

// The dealer wins 2 minutes, but the three F1 presses add 3, so the caller ends up one minute
// ahead of the plain countdown. The log entry then has no word for won, lost or tied and no
// number.
TEST(VisitScenario, MinutesAddedByTheSysOpHideTheDealersWin) {
  VisitFixture f;
  StackedDeck deck(*f.door, {HandOf(1, 1), HandOf(3, 3)});
  Caller caller(f);
  caller.Opening("t").Round("2", kTimeBet).Quit(kTimeBet);
  ScriptedSysOp sysOp(f.keyboard, f.line);
  const std::string f1 = ExtendedKey(kScanF1);
  // The keys are pressed once this text has gone out, which is after the round is decided and
  // before the next bet is asked for. The match is on the raw output, so it includes the colour
  // code before the name.
  sysOp.Press("The winner this round is ... \x1b[1;35mThe Dealer", {f1, f1, f1});
  VisitOutcome outcome = f.Run();
  EXPECT_ENDED(outcome, caller);
  EXPECT_EQ(sysOp.Pending(), 0u);

  const std::string text = Plain(f.line.output);
  EXPECT_NE(text.find("Your opponent, The Dealer, has 46 minutes to bet with."), std::string::npos);
  // By now 41 seconds have passed: 1800 - 120 + 180 - 41 is 1819 seconds, or 30.3 minutes, shown
  // as 30.
  EXPECT_NE(text.find("You currently have 30 minutes to bet with."), std::string::npos);
  EXPECT_EQ(f.files.Get(kLog),
            LogEntry("14:30:51", "JOHN Smith played The Dealer for time and  minutes!"));
  EXPECT_EQ(f.files.Get(VisitFixture::kDropFile),
            DropFileAfter(f, MinutesLeft(f, 1800 - 120 + 180), 7 - 2 + 3));
}

// The opponent's balance moves by the same amounts as the caller's, in the other direction: 300 -
// 50 + 30 gives 280, and 200 + 50 - 30 gives 220. The second case has the same figures, so a
// stored player called The Dealer must be told from the house by the record chosen and not by the
// name.
TEST(VisitScenario, AGameAgainstAStoredPlayerWritesBothRecords) {
  struct Case {
    std::string first, last, shown;
  } cases[] = {
      {"MARY ANN", "Van dyke", "MARYANN Vandyke"},
      {"The", "Dealer", "The Dealer"},  // a stored player who only bears the house's name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    VisitFixture f;
    const std::string bob = PlayerBytes("BOB", "Jones", 40, "0", "n");
    // The order fixes the numbers in the list of opponents: the chosen player is 1, the caller 2
    // and BOB 3. Leaving the caller out of the list does not renumber those who follow.
    f.files.Put(kPlayerFileName, PlayerBytes(c.first, c.last, 300, "5", "y") +
                                     PlayerBytes("JOHN", "Smith", 200, "7", "y") + bob);
    // The opponent (stop total 5) draws on 4 and ends on 7 against 8, then stands on 6
    // against 2.
    StackedDeck deck(*f.door, WonThenLost());
    Caller caller(f);
    caller.Opening("s").Answer("=0? ", "1").Round("50").Round("30").Quit().Rankings();
    VisitOutcome outcome = f.Run();
    EXPECT_ENDED(outcome, caller);

    const std::string text = Plain(f.line.output);
    EXPECT_NE(text.find("  1. " + c.shown + "  $300"), std::string::npos);
    EXPECT_NE(text.find("  3. BOB Jones  $40"), std::string::npos);
    EXPECT_EQ(text.find("  2. JOHN Smith  $200"), std::string::npos);  // not the caller's own
    EXPECT_NE(text.find(c.shown + " takes another card!"), std::string::npos);
    EXPECT_NE(text.find(c.shown + " declines to take a third card."), std::string::npos);
    EXPECT_NE(text.find("Your opponent, " + c.shown + ", has $280 left to play with."),
              std::string::npos);
    EXPECT_EQ(f.files.Get(kPlayerFileName), PlayerBytes(c.first, c.last, 280, "5", "y") +
                                                PlayerBytes("JOHN", "Smith", 220, "7", "y") + bob);
    EXPECT_EQ(f.files.Get(kLog),
              LogEntry("14:31:11", "JOHN Smith played " + c.shown + " for score and won $20."));
    // The opponent is ranked by the new balance, so the bulletin must be made after both records
    // are written. "MARYANN Vandyke" has 15 characters and so gets 21 dots.
    EXPECT_NE(f.files.Get("blttop").find(c.shown + "  " + std::string(36 - c.shown.size(), '.') +
                                         "  $280\r\n"),
              std::string::npos);
    EXPECT_EQ(f.door->dropFileWrites, 1);
  }
}

// The carrier is lost at the second bet, after a win of 50 on the starting 100, so 150 is stored.
// The exit settles the game and writes the drop file without the rankings or a farewell.
TEST(VisitScenario, TheCallerHangsUpMidGame) {
  VisitFixture f;
  StackedDeck deck(*f.door, WonThenLost());
  Caller caller(f);
  caller.Opening("s").Enrol().Answer("=0? ", "").Round("50").HangUp(kScoreBet);
  VisitOutcome outcome = f.Run();
  EXPECT_ENDED(outcome, caller);

  // Settled once, from the carrier-dropped exit, with nothing more for the caller.
  EXPECT_EQ(f.files.Get(kPlayerFileName), PlayerBytes("JOHN", "Smith", 150, "6", "y"));
  // Twelve answers and the pause before the hang-up make 13 times 5 seconds; with the visit's own
  // second that is 66 after the start.
  EXPECT_EQ(f.files.Get(kLog),
            LogEntry("14:31:06", "JOHN Smith played The Dealer for score and won $50."));
  const std::string text = Plain(f.line.output);
  EXPECT_EQ(text.find("Ranking users"), std::string::npos);
  EXPECT_EQ(text.find("Have a good"), std::string::npos);
  EXPECT_NE(RowWith(f.screen, "Carrier dropped! Returning to Zen Board ..."), 0);
  EXPECT_EQ(RowWith(f.screen, "Have a good"), 0);
  EXPECT_EQ(f.door->dropFileWrites, 1);
  EXPECT_EQ(f.files.Get(VisitFixture::kDropFile), DropFileAfter(f, MinutesLeft(f, 1800), 7));
  EXPECT_FALSE(f.files.Has(kErrorLog));
  EXPECT_TRUE(f.line.closed);
  EXPECT_EQ(f.line.dtrRaised, 1);
}

TEST(VisitScenario, AHangUpAfterTheFarewellWritesTheDropFileTwiceAlike) {
  VisitFixture f;
  HangsUpAtClose hangsUp(f.line);
  // The visit opens its own line, so the line that drops at closing has to be supplied through the
  // opener. It wraps the fixture's line, which is why the script and the output checks still work
  // on that one.
  FakeLineOpener opener(hangsUp);
  f.door->platform.lineOpener = &opener;
  RecordingFiles recording(f.files);
  f.door->platform.files = &recording;
  StackedDeck deck(*f.door, WonThenLost());
  Caller caller(f);
  caller.Opening("t").Round("5", kTimeBet).Quit(kTimeBet);
  VisitOutcome outcome = f.Run();
  EXPECT_ENDED(outcome, caller);

  const std::string farewell = Farewell();
  EXPECT_EQ(f.line.output.substr(f.line.output.size() - farewell.size()), farewell);
  EXPECT_NE(RowWith(f.screen, "Carrier dropped! Returning to Zen Board ..."), 0);
  EXPECT_EQ(f.door->dropFileWrites, 2);
  const std::string expected = DropFileAfter(f, MinutesLeft(f, 1800 + 300), 7 + 5);
  // The second write has to repeat the first byte for byte: adding the 5 minutes won to the credit
  // again, for instance, would give 17 instead of 12.
  EXPECT_EQ(recording.writes, (std::vector<std::string>{expected, expected}));
  EXPECT_EQ(f.files.Get(VisitFixture::kDropFile), expected);
  // The game was settled at its end and is not settled again.
  EXPECT_EQ(f.files.Get(kLog),
            LogEntry("14:30:51", "JOHN Smith played The Dealer for time and won 5 minutes!"));
}

TEST(VisitScenario, AKeyboardTimeOutMidGameLeavesTheGameUnsettled) {
  VisitFixture f;
  const std::string records = PlayerBytes("JOHN", "Smith", 200, "7", "y");
  f.files.Put(kPlayerFileName, records);
  StackedDeck deck(*f.door, WonThenLost());
  Caller caller(f);
  caller.Opening("s").Answer("=0? ", "").Round("50");  // then never answers the next bet
  VisitOutcome outcome = f.Run();
  EXPECT_ENDED(outcome, caller);

  const std::string text = Plain(f.line.output);
  EXPECT_NE(text.find("You currently have $250 to bet with."), std::string::npos);
  EXPECT_NE(text.find("Keyboard timeout!\r\n\r"), std::string::npos);
  const std::string farewell = Farewell();
  EXPECT_EQ(f.line.output.substr(f.line.output.size() - farewell.size()), farewell);
  // The nine scripted answers account for only 45 seconds, so a longer visit shows that the
  // unanswered prompt was really waited on.
  EXPECT_GT(Elapsed(f), 300);
  EXPECT_EQ(f.files.Get(kPlayerFileName), records);
  EXPECT_FALSE(f.files.Has(kLog));
  EXPECT_FALSE(f.door->settled);
  EXPECT_EQ(f.door->dropFileWrites, 1);
  EXPECT_EQ(f.files.Get(VisitFixture::kDropFile), DropFileAfter(f, MinutesLeft(f, 1800), 7));
  EXPECT_EQ(RowWith(f.screen, "Carrier dropped!"), 0);
}

// F7 ends the visit while the carrier is still there. The open game is settled with its standing
// after one round, 200 + 50, and the caller gets neither rankings nor a farewell.
TEST(VisitScenario, TheSysOpSendsTheCallerBackMidGame) {
  VisitFixture f;
  const std::string records = PlayerBytes("JOHN", "Smith", 200, "7", "y");
  f.files.Put(kPlayerFileName, records);
  StackedDeck deck(*f.door, WonThenLost());
  Caller caller(f);
  caller.Opening("s").Answer("=0? ", "").Round("50");
  ScriptedSysOp sysOp(f.keyboard, f.line);
  // The amount is sent in its own colour, so the code stands between the dollar sign and the
  // number. The key comes before the next bet is answered, which is why the caller's script ends
  // with the round.
  sysOp.Press("You currently have $\x1b[1;33m250", {ExtendedKey(kScanF7)});
  VisitOutcome outcome = f.Run();
  EXPECT_ENDED(outcome, caller);
  EXPECT_EQ(sysOp.Pending(), 0u);

  EXPECT_EQ(f.files.Get(kPlayerFileName), PlayerBytes("JOHN", "Smith", 250, "7", "y"));
  EXPECT_EQ(f.files.Get(kLog),
            LogEntry("14:30:46", "JOHN Smith played The Dealer for score and won $50."));
  const std::string text = Plain(f.line.output);
  EXPECT_EQ(text.find("Have a good"), std::string::npos);
  EXPECT_EQ(text.find("Ranking users"), std::string::npos);
  EXPECT_EQ(f.door->dropFileWrites, 1);
  EXPECT_EQ(f.files.Get(VisitFixture::kDropFile), DropFileAfter(f, MinutesLeft(f, 1800), 7));
}

}  // namespace
}  // namespace zendaro::test
