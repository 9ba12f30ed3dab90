/*
 * Plays single rounds of the card game against a fixed deck and checks the messages, the totals
 * and the money or time that changes hands. A StackedDeck is tied to the door before the round and
 * supplies whole hands, the caller's first and the opponent's second. Play answers the third-card
 * question and the closing pause, runs PlayRound and returns the text sent, after which the tests
 * read the balances from the session's Game. The wrapping of totals and the opponent's drawing
 * rule are also tested by direct calls.
 */
#include "game/round.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "support/colour_bytes.h"
#include "support/game_test_support.h"

namespace zendaro {
namespace {

using test::DoorFixture;
using test::HandOf;
using test::Plain;
using test::ScriptedCaller;
using test::StackedDeck;

using test::kRed;

struct RoundFixture : DoorFixture {
  // Starts as a round against the Dealer with a bet of 10 that both sides can cover, so a test
  // changes only what its case is about.
  RoundFixture() {
    Remote();
    Game& g = door->session.Game;
    g.callerBalance = 100;
    g.bet = 10;
    g.opponent.name = "The Dealer";
    g.opponent.firstName = "him";
    g.opponent.stopTotal = 9;
    g.opponent.balance = 1000;
  }
  // Replaces the Dealer with a stored player. The first name keeps the record's padding and inner
  // space, and the balance stays at the 1000 set above.
  void StoredOpponent(float stopTotal) {
    Opponent& o = door->session.Game.opponent;
    o.name = "MARY Vandyke";
    o.firstName = "MARY ANN       ";
    o.stopTotal = stopTotal;
  }
  // Plays a round answering the third-card question with `take`; returns the caller's text.
  std::string Play(const std::string& take) {
    ScriptedCaller caller(line);
    // Both prompts must appear, since the pending check below fails otherwise. A round refused
    // before the cards never asks the first one, so such a test needs its own ScriptedCaller.
    caller.Answer("=no? ", take).Answer(") to continue? ", "");
    bool ended = RunUntilEnd([&] { PlayRound(*door); });
    EXPECT_FALSE(ended);
    EXPECT_EQ(caller.Pending(), 0u) << caller.Waiting();
    return TakeOutput();
  }
};

// Only the last digit of a sum counts: 7 and 8 make 15, which is 5. A ten has the value 0 and
// leaves the total as it was.
TEST(Round, TotalsWrapAtTen) {
  EXPECT_EQ(AddToTotal(7, 8), 5);
  EXPECT_EQ(AddToTotal(5, 9), 4);
  EXPECT_EQ(AddToTotal(9, 0), 9);
  EXPECT_EQ(AddToTotal(9, 1), 0);
  EXPECT_EQ(AddToTotal(0, 0), 0);
}

TEST(Round, CallerTakesAThirdCard) {
  RoundFixture f;
  // The caller holds 7 and 8 for 5, and the nine makes 14, so 4. The opponent's hand names two
  // cards, and its third comes out as a ten, so the 2 stays 2.
  StackedDeck deck(*f.door, {HandOf(7, 8, 9), HandOf(0, 2)});
  // Leading spaces and a capital letter must still count as yes.
  std::string out = f.Play("  Yes");
  std::string text = Plain(out);
  EXPECT_THAT(text, testing::HasSubstr("\r\n\rYour first card is a seven of Spades.\r\n\r"
                                       "Your second card is an eight of Spades.\r\n\r"
                                       "The total for your two cards is 5.\r\n\r\r\n\r"))
      << text;
  EXPECT_THAT(out,
              testing::HasSubstr(
                  "\x1b[1;34mYour first card is \x1b[1;37ma seven of Spades\x1b[1;34m.\r\n\r"));
  // The space before the number is sent in the number's colour, so it stands after the colour code
  // and not before it.
  EXPECT_THAT(out, testing::HasSubstr(
                       "\x1b[1;36mThe total for your two cards is\x1b[1;31m 5\x1b[1;36m.\r\n\r"));
  EXPECT_THAT(text, testing::HasSubstr("Take another (third) card ( <\xC4\xC4\xD9 )=no? "));
  EXPECT_THAT(text, testing::HasSubstr("You take a third card, it's a nine of Spades.\r\n\r"
                                       "The final total this round for you is 4.\r\n\r\r\n\r"
                                       "The Dealer's first card is a ten of Spades.\r\n\r"
                                       "The Dealer's second card is a two of Spades.\r\n\r"
                                       "The Dealer takes another card!\r\n\r"
                                       "It is a ten of Spades.\r\n\r"
                                       "The total after this round for him is 2.\r\n\r\r\n\r"
                                       "The winner this round is ... you!\r\n\r"))
      << text;
  EXPECT_THAT(
      out, testing::HasSubstr(
               "\x1b[1;37mThe Dealer's first card is \x1b[1;32ma ten of Spades\x1b[1;37m.\r\n\r"));
  EXPECT_THAT(out, testing::HasSubstr(
                       "\x1b[1;37mThe winner this round is ... \x1b[1;35myou\x1b[1;37m!\r\n\r"));
  EXPECT_EQ(f.door->session.Game.callerTotal, 4);
  EXPECT_EQ(f.door->session.Game.opponentTotal, 2);
  // The bet of 10 passes from the loser to the winner, so the two balances still add up to 1100.
  EXPECT_EQ(f.door->session.Game.callerBalance, 110);
  EXPECT_EQ(f.door->session.Game.opponent.balance, 990);
}

TEST(Round, OpponentThirdCardRules) {
  struct Case {
    const char* what;
    float stopTotal;
    Hand opponentHand;  // T = the first two
    Hand callerHand;    // C = the first two (no third taken)
    std::string line;   // the Red line after the name
    float finalOpponent;
  };
  // An opponent who is ahead declines, and this is tested before the stop total: 8 against 7 gets
  // the "declines to take" line although 8 is also past the stop of 5. Otherwise reaching the stop
  // ends the drawing, as with 5 at stop 5. A stop of 9 is the exception, since 9 against 9 still
  // draws: a three makes 12, so 2, and a ten leaves 9.
  const Case cases[] = {
      {"stop 5, 5 against 7", 5, HandOf(2, 3, 4), HandOf(3, 4), " declines a third card.", 5},
      {"stop 5, 4 against 7", 5, HandOf(1, 3, 4), HandOf(3, 4), " takes another card!", 8},
      {"stop 5, 8 against 7", 5, HandOf(4, 4, 4), HandOf(3, 4), " declines to take a third card.",
       8},
      {"stop 0, 0 against 7", 0, HandOf(0, 0, 9), HandOf(3, 4), " declines a third card.", 0},
      {"stop 0, 0 against 0", 0, HandOf(0, 0, 9), HandOf(5, 5), " declines a third card.", 0},
      {"stop 9, 9 against 9", 9, HandOf(4, 5, 3), HandOf(4, 5), " takes another card!", 2},
      {"stop 9, 9 against 9, a ten", 9, HandOf(4, 5, 0), HandOf(4, 5), " takes another card!", 9},
  };
  for (const Case& c : cases) {
    RoundFixture f;
    // The fixture's Dealer already has a stop total of 9, so only the other cases need a stored
    // player.
    if (c.stopTotal != 9) f.StoredOpponent(c.stopTotal);
    // The deck deals to the caller first, the reverse of the order in which the cases list the
    // hands.
    StackedDeck deck(*f.door, {c.callerHand, c.opponentHand});
    std::string out = f.Play("");
    const std::string& name = f.door->session.Game.opponent.name;
    EXPECT_THAT(out, testing::HasSubstr(kRed + name + c.line + "\r\n\r")) << c.what;
    const bool took = c.line == " takes another card!";
    EXPECT_EQ(Plain(out).find("It is ") != std::string::npos, took) << c.what;
    if (took) {
      EXPECT_THAT(out, testing::HasSubstr("\x1b[1;37mIt is \x1b[1;32m" + c.opponentHand[2].text +
                                          "\x1b[1;37m.\r\n\r"))
          << c.what;
    }
    EXPECT_EQ(f.door->session.Game.opponentTotal, c.finalOpponent) << c.what;
    // Each side gets its hand in a single deal, third card included, so drawing that card does not
    // raise the count.
    EXPECT_EQ(deck.deals, 2);
  }
  // The arguments are the opponent's total, the caller's total and the stop total. The last two
  // calls sit on either side of the limit: 3 at stop 3 declines, 2 draws.
  EXPECT_EQ(OpponentThirdCard(9, 9, 9), ThirdCard::kTakes);
  EXPECT_EQ(OpponentThirdCard(9, 8, 9), ThirdCard::kDeclinesAhead);
  EXPECT_EQ(OpponentThirdCard(3, 7, 3), ThirdCard::kDeclinesAtStop);
  EXPECT_EQ(OpponentThirdCard(2, 7, 3), ThirdCard::kTakes);
}

// The line with the total uses the first name with all its spaces removed, while the winner line
// uses the full name. The opponent's 8 beats the caller's 7, so 10 goes from the caller to the
// opponent.
TEST(Round, StoredOpponentsFirstNameLosesItsSpaces) {
  RoundFixture f;
  f.StoredOpponent(5);
  StackedDeck deck(*f.door, {HandOf(3, 4), HandOf(4, 4)});
  std::string text = Plain(f.Play("n"));
  EXPECT_THAT(text, testing::HasSubstr("The total after this round for MARYANN is 8.\r\n\r"));
  EXPECT_THAT(text, testing::HasSubstr("The winner this round is ... MARY Vandyke!"));
  EXPECT_EQ(f.door->session.Game.callerBalance, 90);
  EXPECT_EQ(f.door->session.Game.opponent.balance, 1010);
}

// The first letter decides, so "ny" is a no although it contains a y. A total of 5 proves that the
// nine was not added, as it would have made 4.
TEST(Round, RepliesOtherThanYKeepTwoCards) {
  for (const char* reply : {"", "n", "x", "ny", "1"}) {
    RoundFixture f;
    StackedDeck deck(*f.door, {HandOf(7, 8, 9), HandOf(0, 0, 0)});
    std::string text = Plain(f.Play(reply));
    EXPECT_THAT(text, testing::Not(testing::HasSubstr("You take a third card"))) << reply;
    EXPECT_EQ(f.door->session.Game.callerTotal, 5) << reply;
  }
}

TEST(Round, TieMovesNothing) {
  for (StakeMode mode : {StakeMode::kScore, StakeMode::kTime}) {
    RoundFixture f;
    f.door->session.StakeMode = mode;
    // In time mode the balance stands for minutes, so it is set to match the 1800 seconds on the
    // clock.
    f.door->session.Game.callerBalance = mode == StakeMode::kTime ? 30 : 100;
    // Both sides reach 6. The Dealer is not ahead and therefore draws, but the ten adds nothing
    // and the tie stands.
    StackedDeck deck(*f.door, {HandOf(3, 3), HandOf(6, 0, 0)});
    std::string out = f.Play("");
    EXPECT_THAT(out, testing::HasSubstr("\x1b[1;35mno one, it's a tie\x1b[1;37m!"));
    EXPECT_EQ(f.door->session.Game.callerBalance, mode == StakeMode::kTime ? 30 : 100);
    EXPECT_EQ(f.door->session.Game.opponent.balance, 1000);
    EXPECT_EQ(f.door->session.SecondsLeft, 1800);
    EXPECT_EQ(f.door->session.CreditMinutes, 0);
  }
}

TEST(Round, AWinPastTheLargestBalanceKeepsTheLargest) {
  RoundFixture f;
  Game& g = f.door->session.Game;
  // The sum of 6e38 does not fit a float and would turn into infinity, so the winner's balance
  // stops at the largest value. The loser still pays the whole bet.
  g.callerBalance = 3e38f;
  g.bet = 3e38f;
  g.opponent.balance = std::numeric_limits<float>::max();
  // The caller's 8 beats the opponent's 4 plus 3, which is 7.
  StackedDeck deck(*f.door, {HandOf(4, 4), HandOf(2, 2, 3)});
  f.Play("");
  EXPECT_EQ(g.callerBalance, std::numeric_limits<float>::max());
  EXPECT_EQ(g.opponent.balance, std::numeric_limits<float>::max() - 3e38f);

  // And the other way: the house winning past the largest balance.
  RoundFixture lost;
  Game& h = lost.door->session.Game;
  h.callerBalance = 3e38f;
  h.bet = 3e38f;
  h.opponent.balance = std::numeric_limits<float>::max();
  // The caller's 2 loses to 6, so the stake uses up the whole balance and leaves exactly 0.
  StackedDeck losing(*lost.door, {HandOf(1, 1), HandOf(3, 3)});
  lost.Play("");
  EXPECT_EQ(h.callerBalance, 0);
  EXPECT_EQ(h.opponent.balance, std::numeric_limits<float>::max());
}

// Bets in time mode are minutes: 5 of them move the clock by 300 seconds, from 1800 to 2100 or
// 1500. The credit records the same change with its sign, and both balances move by 5 as in a
// score game.
TEST(Round, TimeModeWinsAndLossesMoveTheClockAndTheCredit) {
  struct Case {
    Hand caller, opponent;
    float seconds, credit, callerBalance, opponentBalance;
  };
  const Case cases[] = {
      {HandOf(4, 4), HandOf(1, 1, 0), 2100, 5, 35, 45},  // a win of 5 minutes
      {HandOf(1, 1), HandOf(4, 4), 1500, -5, 25, 55},    // a loss of 5
  };
  for (const Case& c : cases) {
    RoundFixture f;
    f.door->session.StakeMode = StakeMode::kTime;
    Game& g = f.door->session.Game;
    g.callerBalance = 30;
    g.bet = 5;
    g.opponent.balance = 50;
    StackedDeck deck(*f.door, {c.caller, c.opponent});
    f.Play("");
    EXPECT_EQ(f.door->session.SecondsLeft, c.seconds);
    EXPECT_EQ(f.door->session.CreditMinutes, c.credit);
    EXPECT_EQ(g.callerBalance, c.callerBalance);
    EXPECT_EQ(g.opponent.balance, c.opponentBalance);
  }
}

TEST(Round, BetAboveTheOpponentsBalanceIsRefusedBeforeAnyCard) {
  RoundFixture f;
  Game& g = f.door->session.Game;
  // One less than the fixture's bet of 10, the smallest whole shortfall.
  g.opponent.balance = 9;
  StackedDeck deck(*f.door, {HandOf(1, 1)});
  ScriptedCaller caller(f.line);
  caller.Answer(") to continue? ", "");
  PlayRound(*f.door);
  EXPECT_EQ(caller.Pending(), 0u);
  std::string out = f.TakeOutput();
  EXPECT_THAT(out,
              testing::HasSubstr(
                  "\x1b[1;37mSorry, your opponent doesn't have enough to match your bet!\r\n\r"));
  EXPECT_THAT(Plain(out), testing::Not(testing::HasSubstr("card")));
  // The refusal has to come before the deal, so the deck is untouched and neither balance changes.
  EXPECT_EQ(deck.deals, 0);
  EXPECT_EQ(g.callerBalance, 100);
  EXPECT_EQ(g.opponent.balance, 9);

  // A bet of the opponent's whole balance is played, and winning it leaves 0.
  g.bet = 9;
  // The bet now equals the opponent's balance, which is allowed because only a larger bet is
  // refused. The caller's 8 beats 2, and all 9 change hands.
  StackedDeck win(*f.door, {HandOf(4, 4), HandOf(1, 1, 0)});
  f.Play("");
  EXPECT_EQ(win.deals, 2);
  EXPECT_EQ(g.opponent.balance, 0);
  EXPECT_EQ(g.callerBalance, 109);
}

}  // namespace
}  // namespace zendaro
