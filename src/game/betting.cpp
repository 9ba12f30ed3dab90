/*
 * Sets up the caller's side of a game for either kind of stake, then repeats bet and round until
 * one side has nothing left or the caller confirms quitting. The setup functions fill
 * door.session.Game and must run before BettingLoop, which reads the opponent's balance from it.
 * With Time stakes the caller's balance is worked out again from SecondsLeft on every pass, so a
 * change made to callerBalance alone is lost at the next bet. A typed bet goes from AskBet through
 * BetFromReply to the comparisons that pick refusal, round or quit question.
 */
#include "game/betting.h"

#include <initializer_list>
#include <limits>
#include <string>

#include "base/locations.h"
#include "base/text.h"
#include "console/input.h"
#include "console/output.h"
#include "console/prompts.h"
#include "game/opponents.h"
#include "game/round.h"

namespace zendaro {
namespace {

constexpr float kLoan = 100;

// A reply read as a number and rounded down; beyond a real's range it stays beyond any balance.
float BetFromReply(const std::string& reply) {
  // Rounding goes downward: 12.7 bets 12, while 0.5 becomes 0 and so leads to the quit question
  // instead of a round.
  const double bet = RoundDown(ReadNumber(reply));
  // NaN is the one value unequal to itself. As 0 it takes the same path as no bet.
  if (bet != bet) return 0;
  // Narrowing a double outside float's range is undefined in C++, so both ends are dealt with
  // before the cast. A value of 1e39 becomes infinity and is refused as more than the caller has.
  if (bet > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (bet < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(bet);
}

// The game's end when one side has nothing left; the opponent is looked at first.
bool GameOverShown(Door& door) {
  const Game& game = door.session.Game;
  // When both balances are at or below zero the caller gets the winner's text, since this branch
  // returns before the other is looked at.
  if (game.opponent.balance <= 0) {
    ShowCentredInColour(door, Colour::White,
                        "Congratulations! You have just cleaned out your opponent!");
    PutNewLine(door);
    ShowCentredInColour(door, Colour::Red, "Re-open this door and play someone else!");
    WaitForEnter(door);
    return true;
  }
  if (game.callerBalance <= 0) {
    ShowCentredInColour(door, Colour::White, "Sorry, buster! You're out of money!");
    PutNewLine(door);
    ShowCentredInColour(door, Colour::Red,
                        "The Quillon Software casino's bouncers come and throw you out!");
    WaitForEnter(door);
    return true;
  }
  return false;
}

// One side's stake: the text in one colour around the amount in another.
void ShowStake(Door& door, Colour text, const std::string& before, Colour amount,
               const std::string& value, const std::string& after) {
  ShowPieces(door, {{text, before}, {amount, value}, {text, after}}, LineEnd::kNewLine);
}

// Returns the reply unparsed. The time-left tag belongs to the Score branch alone, as a Time
// stake's first line already gives the minutes.
std::string AskBet(Door& door) {
  const Session& s = door.session;
  const Game& game = s.Game;
  const std::string opponent = "Your opponent, " + game.opponent.name + ", has";
  if (s.StakeMode == StakeMode::kTime) {
    ShowStake(door, Colour::White, "You currently have", Colour::Magenta,
              FormatNumber(WholeMinutes(s.SecondsLeft)), " minutes to bet with.");
    ShowStake(door, Colour::White, opponent, Colour::Green, FormatNumber(game.opponent.balance),
              " minutes to bet with.");
    ShowInColour(door, Colour::Yellow, "Place your bet now ");
    ShowDefaultChoice(door);
    SelectColour(door, Colour::Yellow);
    return ReadReply(door, "=quit? ");
  }
  ShowTimeLeftTag(door);
  ShowStake(door, Colour::Red, "You currently have $", Colour::Yellow,
            FormatNumberBare(game.callerBalance), " to bet with.");
  ShowStake(door, Colour::Red, opponent + " $", Colour::White,
            FormatNumberBare(game.opponent.balance), " left to play with.");
  ShowInColour(door, Colour::Yellow, "Place your bet now ");
  ShowDefaultChoice(door);
  ShowInColour(door, Colour::Yellow, "=quit? ");
  SelectColour(door, Colour::Magenta);
  return ReadReply(door, "$");
}

bool QuitConfirmed(Door& door) {
  PutNewLine(door);
  ShowPieces(
      door,
      {{Colour::White, "Quit "}, {Colour::Blue, door.session.DoorName}, {Colour::White, " now "}});
  ShowDefaultChoice(door);
  SelectColour(door, Colour::White);
  ReadReply(door, "=no? ");
  // Works on the reply just read, so no other prompt may come between. Anything but "y" keeps the
  // game going.
  return NormaliseReply(door) == "y";
}

}  // namespace

void BeginTimeGame(Door& door) {
  Section guard(door, location::kVisit);
  Session& s = door.session;
  s.StakeMode = StakeMode::kTime;
  // The house stakes half as much again as the caller has minutes.
  s.Game.opponent = TheDealer(static_cast<float>(RoundHalfEven(s.SecondsLeft * 1.5f / 60.0f)));
  s.Game.callerStartBalance = WholeMinutes(s.SecondsLeft);
}

void LoadCallerStake(Door& door, const PlayerRecord& record, int recordNumber) {
  Section guard(door, location::kVisit);
  Session& s = door.session;
  Game& game = s.Game;
  s.StakeMode = StakeMode::kScore;
  game.callerBalance = record.balance;
  game.callerRecordNumber = recordNumber;
  // Keeps the stored figure even when a loan follows: a record at -20 gives a start of -20, a loan
  // of 100 and a balance of 100.
  game.callerStartBalance = record.balance;
  game.callerPlaysOthers = record.playsOthers;
  game.callerStopTotal = record.stopTotal;
  game.loan = 0;
  if (game.callerBalance <= 0) {
    PutNewLine(door);
    ShowPieces(door,
               {{Colour::White, "Uh-oh! You don't have any money, we'll LEND you $100 to start!"}},
               LineEnd::kNewLine);
    game.loan = kLoan;
    game.callerBalance = kLoan;
    WaitForEnter(door);
  }
}

void BettingLoop(Door& door) {
  Section guard(door, location::kVisit);
  Session& s = door.session;
  Game& game = s.Game;
  for (;;) {
    // From here on a way out settles the game: a caller gone before it began has none.
    if (!game.inProgress) CommitPoint(door);
    // Once set, later passes skip the commit point above. The loop does not clear it on return.
    game.inProgress = true;
    game.callerTotal = 0;
    game.opponentTotal = 0;
    // Minutes on the clock come off a Time stake between bets.
    if (s.StakeMode == StakeMode::kTime) game.callerBalance = WholeMinutes(s.SecondsLeft);
    ClearScreen(door);
    if (GameOverShown(door)) return;

    const std::string reply = AskBet(door);
    game.bet = BetFromReply(reply);
    // A bet equal to the whole balance is allowed. After a refusal the loop starts over, so the
    // screen and balances are shown afresh before the next bet.
    if (game.bet > game.callerBalance) {
      ShowPieces(door, {{Colour::White, "I'm sorry, you don't have enough to place that bet!"}},
                 LineEnd::kNewLine);
      WaitForEnter(door);
    } else if (game.bet > 0) {
      PlayRound(door);
    } else if (QuitConfirmed(door)) {
      return;
    }
  }
}

}  // namespace zendaro
