/*
 * Plays one round in a fixed order: the caller's hand is finished before the opponent's is dealt,
 * because the opponent's third-card decision needs the caller's final total. PlayRound keeps both
 * totals in the session's Game and builds them with AddToTotal. OpponentThirdCard only compares
 * numbers and leaves the showing and drawing to PlayRound. Balances move after CommitPoint, so a
 * round broken off earlier leaves them as they were.
 */
#include "game/round.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <string>

#include "base/locations.h"
#include "base/text.h"
#include "console/input.h"
#include "console/output.h"
#include "console/prompts.h"
#include "game/cards.h"

namespace zendaro {
namespace {

// Pieces in their colours; the last one ends the line.
void ShowLine(Door& door, std::initializer_list<Piece> pieces) {
  ShowPieces(door, pieces, LineEnd::kNewLine);
}

}  // namespace

// Ten is taken off once at most, so the sum must lie between 0 and 19 for the result to stay a
// single digit: 7 + 8 = 15 gives 5, 4 + 6 = 10 gives 0, and a sum of 9 stays 9.
float AddToTotal(float total, float value) {
  float sum = total + value;
  return sum > 9 ? sum - 10 : sum;
}

ThirdCard OpponentThirdCard(float opponentTotal, float callerTotal, float stopTotal) {
  // Being ahead is tested first and overrules the stop total: 4 against 3 stands even with a stop
  // total of 9. Equal totals are not ahead, so 5 against 5 with a stop total of 7 draws.
  if (opponentTotal > callerTotal) return ThirdCard::kDeclinesAhead;
  // The opponent stands here even when it is losing: 6 against 8 with a stop total of 6 declines.
  // A stop total of 9 skips this test, so 9 against 9 still draws.
  if (stopTotal < 9 && opponentTotal >= stopTotal) return ThirdCard::kDeclinesAtStop;
  return ThirdCard::kTakes;
}

void PlayRound(Door& door) {
  Section guard(door, location::kVisit);
  Session& s = door.session;
  Game& game = s.Game;
  Opponent& opponent = game.opponent;

  // A bet equal to the opponent's balance is played, and losing it leaves the opponent at exactly
  // 0.
  if (game.bet > opponent.balance) {
    ShowLine(door,
             {{Colour::White, "Sorry, your opponent doesn't have enough to match your bet!"}});
    WaitForEnter(door);
    return;
  }

  // The third card is dealt along with the first two, before the caller is asked; if declined, it
  // is simply never shown or counted.
  Hand hand = DealHand(door);
  PutNewLine(door);
  ShowLine(
      door,
      {{Colour::Blue, "Your first card is "}, {Colour::White, hand[0].text}, {Colour::Blue, "."}});
  ShowLine(
      door,
      {{Colour::Blue, "Your second card is "}, {Colour::White, hand[1].text}, {Colour::Blue, "."}});
  game.callerTotal = AddToTotal(hand[0].value, hand[1].value);
  ShowLine(door, {{Colour::Cyan, "The total for your two cards is"},
                  {Colour::Red, FormatNumber(game.callerTotal)},
                  {Colour::Cyan, "."}});
  PutNewLine(door);

  const std::string take =
      AskQuestion(door, true, {{Colour::Yellow, "Take another (third) card "}}, "=no? ");
  // Only "y" draws, so any other answer keeps the two-card total.
  if (take == "y") {
    ShowLine(door, {{Colour::Blue, "You take a third card, it's "},
                    {Colour::White, hand[2].text},
                    {Colour::Blue, "."}});
    game.callerTotal = AddToTotal(game.callerTotal, hand[2].value);
  }
  ShowLine(door, {{Colour::Cyan, "The final total this round for you is"},
                  {Colour::Red, FormatNumber(game.callerTotal)},
                  {Colour::Cyan, "."}});
  PutNewLine(door);

  // The caller's cards can be overwritten now, since callerTotal already holds what they were
  // worth.
  hand = DealHand(door);
  ShowLine(door, {{Colour::White, opponent.name + "'s first card is "},
                  {Colour::Green, hand[0].text},
                  {Colour::White, "."}});
  ShowLine(door, {{Colour::White, opponent.name + "'s second card is "},
                  {Colour::Green, hand[1].text},
                  {Colour::White, "."}});
  game.opponentTotal = AddToTotal(hand[0].value, hand[1].value);

  switch (OpponentThirdCard(game.opponentTotal, game.callerTotal, opponent.stopTotal)) {
    case ThirdCard::kDeclinesAhead:
      ShowLine(door, {{Colour::Red, opponent.name + " declines to take a third card."}});
      break;
    case ThirdCard::kDeclinesAtStop:
      ShowLine(door, {{Colour::Red, opponent.name + " declines a third card."}});
      break;
    case ThirdCard::kTakes:
      ShowLine(door, {{Colour::Red, opponent.name + " takes another card!"}});
      ShowLine(door,
               {{Colour::White, "It is "}, {Colour::Green, hand[2].text}, {Colour::White, "."}});
      game.opponentTotal = AddToTotal(game.opponentTotal, hand[2].value);
      break;
  }

  ShowLine(door, {{Colour::Blue,
                   "The total after this round for " + RemoveSpaces(opponent.firstName) + " is"},
                  {Colour::Cyan, FormatNumber(game.opponentTotal)},
                  {Colour::Blue, "."}});
  PutNewLine(door);

  // The result counts only for a caller who was shown the round up to here.
  CommitPoint(door);
  std::string winner;
  if (game.callerTotal != game.opponentTotal) {
    // The caller's side moves by +bet on a win, -bet on a loss; the opponent's the other way.
    const float won = game.callerTotal > game.opponentTotal ? game.bet : -game.bet;
    // The sign of the amount names the winner, which relies on the bet being above zero; a zero
    // bet would name the opponent even when the caller had the higher total.
    winner = won > 0 ? "you" : opponent.name;
    // Past the largest balance a side keeps the largest one: infinity could never be lost.
    opponent.balance = std::min(opponent.balance - won, std::numeric_limits<float>::max());
    if (s.StakeMode == StakeMode::kTime) {
      // In a Time game the bet is in minutes: winning 3 adds 180 seconds and 3 credit minutes. The
      // balance is then worked out from SecondsLeft, not moved by the bet, so the two agree.
      s.SecondsLeft += 60 * won;
      s.CreditMinutes += won;
      game.callerBalance = WholeMinutes(s.SecondsLeft);
    } else {
      game.callerBalance = std::min(game.callerBalance + won, std::numeric_limits<float>::max());
    }
  } else {
    // A tie moves no balance, time or credit; this text just completes the sentence below.
    winner = "no one, it's a tie";
  }
  ShowLine(door, {{Colour::White, "The winner this round is ... "},
                  {Colour::Magenta, winner},
                  {Colour::White, "!"}});
  WaitForEnter(door);
}

}  // namespace zendaro
