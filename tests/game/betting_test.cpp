/*
 * Plays the betting loop over a test line and checks the screens sent and the balances left
 * behind. A test sets up a Score or a Time stake, queues the caller's replies by the prompt each
 * one answers, and runs the loop to its end; where hands are dealt, a stacked deck fixes their
 * cards. Replies and deck have to be in place before the loop starts, since both act on the same
 * door during the run. Other tests look at the steps before the loop: the Dealer's share of a Time
 * game and the loan to a caller without money.
 */
#include "game/betting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "game/opponents.h"
#include "support/counting.h"
#include "support/game_test_support.h"

namespace zendaro {
namespace {

using test::Count;
using test::DoorFixture;
using test::HandOf;
using test::Plain;
using test::ScriptedCaller;
using test::StackedDeck;

const std::string kPause = ") to continue? ";
const std::string kBetPrompt = "=quit? \x1b[1;35m$";
// The question about a third card ends in the same text, so only the order of a script tells the
// two apart.
const std::string kQuitPrompt = "=no? ";

struct BettingFixture : DoorFixture {
  BettingFixture() { Remote(); }
  // The caller's balance has to be set before the Dealer, whose money is worked out from it: 100
  // gives the Dealer 1000, and 0 gives 0.
  void ScoreGame(float callerBalance) {
    door->session.StakeMode = StakeMode::kScore;
    door->session.Game.callerBalance = callerBalance;
    SetDealerOpponent(*door);
  }
  // Runs the loop to its end with the caller's script; returns the caller's text.
  std::string Run(ScriptedCaller& caller) {
    bool ended = RunUntilEnd([&] { BettingLoop(*door); });
    EXPECT_FALSE(ended);
    // A reply left over means that its prompt never came, which the text alone might not reveal.
    EXPECT_EQ(caller.Pending(), 0u) << caller.Waiting();
    return TakeOutput();
  }
};

TEST(Betting, OpponentBrokeIsCheckedBeforeTheCaller) {
  BettingFixture f;
  f.ScoreGame(0);  // The Dealer then holds 0 too
  ScriptedCaller caller(f.line);
  caller.Answer(kPause, "");
  std::string out = f.Run(caller);
  std::string congrats = "Congratulations! You have just cleaned out your opponent!";
  std::string reopen = "Re-open this door and play someone else!";
  // Each line is centred by its visible length, without the colour codes: the first has 57
  // characters, so (80 - 57) / 2 gives 11 blanks, the half dropped.
  EXPECT_THAT(out,
              testing::HasSubstr("\x1b[1;37m" + std::string((80 - congrats.size()) / 2, ' ') +
                                 congrats + "\r\n\r\x1b[1;32m\r\n\r\x1b[1;31m" +
                                 std::string((80 - reopen.size()) / 2, ' ') + reopen + "\r\n\r"))
      << Plain(out);
  // Both sides are broke here, so the absence of this message shows that the loop stopped at the
  // first check.
  EXPECT_THAT(out, testing::Not(testing::HasSubstr("buster")));
  EXPECT_TRUE(f.door->session.Game.inProgress);
}

TEST(Betting, CallerBrokeEndsTheGame) {
  BettingFixture f;
  f.ScoreGame(100);
  // Emptied only after the Dealer was given 1000, so that the opponent passes the check and the
  // caller's own balance is what ends the game.
  f.door->session.Game.callerBalance = 0;
  ScriptedCaller caller(f.line);
  caller.Answer(kPause, "");
  std::string out = f.Run(caller);
  std::string text = Plain(out);
  EXPECT_THAT(out, testing::HasSubstr(
                       "\x1b[1;37m                      Sorry, buster! You're out of money!\r\n\r"))
      << text;
  const std::string bouncers = "The Quillon Software casino's bouncers come and throw you out!";
  EXPECT_THAT(out, testing::HasSubstr("\x1b[1;31m" + std::string((80 - bouncers.size()) / 2, ' ') +
                                      bouncers + "\r\n\r"))
      << text;
  EXPECT_THAT(text, testing::Not(testing::HasSubstr("Place your bet")));
}

// A bet won at the first pass, then none: the betting screen before and after the win, plain
// and in its colours, for either stake.
TEST(Betting, TheScreenShowsTheStakesBeforeAndAfterAWin) {
  struct Case {
    const char* name;
    std::function<void(BettingFixture&)> begin;
    std::vector<std::pair<std::string, std::string>> script;  // the caller's prompts and replies
    std::string before;                                       // the first screen, plain
    std::vector<std::string> coloured;                        // lines of it as sent
    std::string after;                                        // the screen after the win, plain
    std::function<void(BettingFixture&, const std::string& out, const StackedDeck&)> more;
  } cases[] = {
      {"a Score game, whole dollars bet",
       [](BettingFixture& f) { f.ScoreGame(100); },
       {{kBetPrompt, "12.9"},  // a bet of 12, won
        {"=no? ", ""},         // the third card
        {kPause, ""},
        {kBetPrompt, "-0.5"},  // the quit question
        {kQuitPrompt, ""},     // not quitting: a fresh screen
        {kBetPrompt, "lots"},
        {kQuitPrompt, " Yes"}},
       "\\ 30 min. left \\ You currently have $100 to bet with.\r\n\r"
       "Your opponent, The Dealer, has $1000 left to play with.\r\n\r"
       "Place your bet now ( <\xC4\xC4\xD9 )=quit? $",
       {"\x1b[1;31mYou currently have $\x1b[1;33m100\x1b[1;31m to bet with.\r\n\r",
        "\x1b[1;31mYour opponent, The Dealer, has $\x1b[1;37m1000\x1b[1;31m left to "
        "play with.\r\n\r",
        "\r\n\r\x1b[1;37mQuit \x1b[1;34mZendaro\x1b[1;37m now \x1b[1;36m("},
       "You currently have $112 to bet with.\r\n\r"
       "Your opponent, The Dealer, has $988 left to play with.",
       [](BettingFixture& f, const std::string& out, const StackedDeck& deck) {
         // Once for "-0.5" and once for "lots": neither is a bet, so both lead to the quit
         // question instead of a refusal.
         EXPECT_EQ(Count(Plain(out), "Quit Zendaro now"), 2u);
         EXPECT_EQ(Count(out, "\f"), 3u);  // a clear screen for every pass
         EXPECT_EQ(f.door->session.Game.bet, 0);
         // The reply 12.9 was cut to a bet of 12, so 100 + 12.
         EXPECT_EQ(f.door->session.Game.callerBalance, 112);
         EXPECT_EQ(deck.deals, 2);
       }},
      {"a Time game, the stake recomputed every pass",
       [](BettingFixture& f) {
         // Set before the game begins, because the Dealer's minutes are worked out from it: 2400
         // seconds are 40 minutes, and one and a half times that is 60.
         f.door->session.SecondsLeft = 2400;
         BeginTimeGame(*f.door);
       },
       {{"=quit? ", "5"}, {"=no? ", ""}, {kPause, ""}, {"=quit? ", ""}, {kQuitPrompt, "y"}},
       "\f\r\n\rYou currently have 40 minutes to bet with.\r\n\r"
       "Your opponent, The Dealer, has 60 minutes to bet with.\r\n\r"
       "Place your bet now ( <\xC4\xC4\xD9 )=quit? ",
       {"\x1b[1;37mYou currently have\x1b[1;35m 40\x1b[1;37m minutes to bet with.",
        "\x1b[1;37mYour opponent, The Dealer, has\x1b[1;32m 60\x1b[1;37m minutes"},
       "\f\r\n\rYou currently have 45 minutes to bet with.\r\n\r"
       "Your opponent, The Dealer, has 55 minutes to bet with.",
       [](BettingFixture& f, const std::string&, const StackedDeck&) {
         // The 5 minutes won are held as a credit while the 2400 seconds stay as they were; 40 + 5
         // makes the 45 shown at the next pass.
         EXPECT_EQ(f.door->session.CreditMinutes, 5);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BettingFixture f;
    c.begin(f);
    // The caller's hand comes first: 4 + 4 = 8 beats the Dealer's 1 + 1 + 0 = 2, so the bet is won
    // under either stake.
    StackedDeck deck(*f.door, {HandOf(4, 4), HandOf(1, 1, 0)});
    ScriptedCaller caller(f.line);
    for (const auto& [prompt, reply] : c.script) caller.Answer(prompt, reply);
    const std::string out = f.Run(caller);
    const std::string text = Plain(out);
    EXPECT_THAT(text, testing::HasSubstr(c.before)) << text;
    for (const std::string& line : c.coloured) EXPECT_THAT(out, testing::HasSubstr(line));
    EXPECT_THAT(text, testing::HasSubstr(c.after)) << text;
    c.more(f, out, deck);
  }
}

// The amount is compared as a 32-bit real before it is cut to whole dollars. 9.99999999 becomes
// 10, which is above a balance of 9; cutting it first would give a bet of 9 and let it through.
TEST(Betting, BetAboveTheCallersBalanceIsRefused) {
  struct Case {
    float balance;
    const char* bet;
  } cases[] = {
      {100, "101"}, {9, "9.99999999"},  // $10 as a 32-bit real
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bet);
    BettingFixture f;
    f.ScoreGame(c.balance);
    // Holds no hands, since a refused bet must lead back to the bet prompt without a deal.
    StackedDeck deck(*f.door, {});
    ScriptedCaller caller(f.line);
    caller.Answer(kBetPrompt, c.bet)
        .Answer(kPause, "")
        .Answer(kBetPrompt, "")
        .Answer(kQuitPrompt, "y");
    std::string out = f.Run(caller);
    EXPECT_THAT(out, testing::HasSubstr(
                         "\x1b[1;37mI'm sorry, you don't have enough to place that bet!\r\n\r"));
    EXPECT_EQ(deck.deals, 0);
    EXPECT_EQ(f.door->session.Game.callerBalance, c.balance);
  }
}

TEST(Betting, BalancesOfTenMillionTakeExponentForm) {
  BettingFixture f;
  // The Dealer gets ten times this, so the one screen shows both 1E+07 and 1E+08.
  f.ScoreGame(10000000);
  ScriptedCaller caller(f.line);
  caller.Answer(kBetPrompt, "").Answer(kQuitPrompt, "y");
  std::string text = Plain(f.Run(caller));
  EXPECT_THAT(text, testing::HasSubstr("You currently have $1E+07 to bet with.")) << text;
  EXPECT_THAT(text, testing::HasSubstr("The Dealer, has $1E+08 left to play with."));
}

TEST(Betting, TimeGameDealerHoldsOneAndAHalfTimesTheMinutes) {
  struct Case {
    float seconds, dealer, callerStart;
  };
  // Halves round to the even number: 90 seconds are 1.5 minutes, shown as 2, and 150 are 2.5, also
  // 2. The Dealer's share comes from the unrounded minutes: 1.5 x 1.5 = 2.25 gives 2, where the
  // rounded 2 would give 3. At 20 seconds the share is 0.5 and rounds to 0; at 21 it is 0.525 and
  // rounds to 1.
  const Case cases[] = {{20, 0, 0}, {21, 1, 0}, {2400, 60, 40}, {90, 2, 2}, {150, 4, 2}};
  for (const Case& c : cases) {
    DoorFixture f;
    f.door->session.SecondsLeft = c.seconds;
    BeginTimeGame(*f.door);
    const Game& g = f.door->session.Game;
    EXPECT_EQ(f.door->session.StakeMode, StakeMode::kTime);
    EXPECT_EQ(g.opponent.name, "The Dealer");
    EXPECT_EQ(g.opponent.firstName, "him");
    EXPECT_EQ(g.opponent.stopTotal, 9);
    EXPECT_EQ(g.opponent.balance, c.dealer) << c.seconds;
    EXPECT_EQ(g.opponent.startBalance, c.dealer) << c.seconds;
    EXPECT_EQ(g.callerStartBalance, c.callerStart) << c.seconds;
  }
}

TEST(Betting, TimeGameWithTwentySecondsEndsWithTheCongratulations) {
  BettingFixture f;
  f.door->session.SecondsLeft = 20;
  BeginTimeGame(*f.door);
  ScriptedCaller caller(f.line);
  caller.Answer(kPause, "");
  std::string text = Plain(f.Run(caller));
  EXPECT_THAT(text,
              testing::HasSubstr("Congratulations! You have just cleaned out your opponent!"));
}

// Thirty seconds left when a pass begins: the stake is 0 and the game is over.
TEST(Betting, ThirtySecondsLeftIsNoStake) {
  BettingFixture g;
  g.door->session.SecondsLeft = 2400;
  BeginTimeGame(*g.door);
  // Lowered only after the game has begun, so the Dealer still holds 60 minutes and the caller
  // alone is broke. Half a minute rounds to the even number, 0.
  g.door->session.SecondsLeft = 30;
  ScriptedCaller second(g.line);
  second.Answer(kPause, "");
  EXPECT_THAT(Plain(g.Run(second)), testing::HasSubstr("Sorry, buster! You're out of money!"));
  EXPECT_EQ(g.door->session.Game.callerBalance, 0);
}

TEST(Betting, LoanForABrokeReturningCaller) {
  for (float stored : {0.0f, -40.0f}) {
    BettingFixture f;
    ScriptedCaller caller(f.line);
    caller.Answer(kPause, "");
    PlayerRecord record{"JOHN           ", "Smith          ", stored, "6", "y"};
    LoadCallerStake(*f.door, record, 4);
    EXPECT_EQ(caller.Pending(), 0u);
    std::string out = f.TakeOutput();
    // Position 0 means that nothing is sent ahead of the message.
    EXPECT_EQ(Plain(out).find("\r\n\rUh-oh! You don't have any money, we'll LEND you $100 to "
                              "start!\r\n\r"),
              0u)
        << Plain(out);
    EXPECT_THAT(out, testing::HasSubstr("\x1b[1;37mUh-oh!"));
    const Game& g = f.door->session.Game;
    EXPECT_EQ(g.loan, 100);
    // A debt is not taken off the loan: a stored -40 also starts at 100, while the start balance
    // below keeps the stored figure.
    EXPECT_EQ(g.callerBalance, 100);
    EXPECT_EQ(g.callerStartBalance, stored);
    EXPECT_EQ(g.callerRecordNumber, 4);
    EXPECT_EQ(g.callerStopTotal, "6");
    EXPECT_EQ(g.callerPlaysOthers, "y");
  }
  // A caller with money left gets no message and no pause, so no reply is queued here.
  BettingFixture f;
  LoadCallerStake(*f.door, PlayerRecord{"JOHN", "Smith", 250, "9", "n"}, 2);
  EXPECT_EQ(f.TakeOutput(), "");
  EXPECT_EQ(f.door->session.Game.loan, 0);
  EXPECT_EQ(f.door->session.Game.callerBalance, 250);
  EXPECT_EQ(f.door->session.Game.callerStartBalance, 250);
}

}  // namespace
}  // namespace zendaro
