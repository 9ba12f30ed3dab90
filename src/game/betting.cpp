#include "game/betting.h"

#include <initializer_list>
#include <limits>
#include <string>

#include "base/locations.h"
#include "base/text.h"
#include "console/input.h"
#include "console/output.h"
#include "console/prompts.h"
#include "game/round.h"

namespace zendaro {
namespace {

constexpr float kLoan = 100;

void ShowPieces(Door& door, std::initializer_list<Piece> pieces, bool lineEnd) {
  size_t i = 0;
  for (const Piece& piece : pieces) {
    SelectColour(door, piece.colour);
    if (lineEnd && ++i == pieces.size())
      PutNewLine(door, piece.text);
    else
      PutText(door, piece.text);
  }
}

// A reply read as a number and rounded down; beyond a real's range it stays beyond any balance.
float BetFromReply(const std::string& reply) {
  const double bet = RoundDown(ReadNumber(reply));
  if (bet != bet) return 0;
  if (bet > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (bet < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(bet);
}

float WholeMinutes(float seconds) {
  return static_cast<float>(RoundHalfEven(seconds / 60.0f));
}

void CentredInColour(Door& door, Colour colour, const std::string& text) {
  SelectColour(door, colour);
  PutCentredLine(door, text);
}

// The game's end when one side has nothing left; the opponent is looked at first.
bool GameOverShown(Door& door) {
  const Game& game = door.session.Game;
  if (game.opponent.balance <= 0) {
    CentredInColour(door, Colour::White,
                    "Congratulations! You have just cleaned out your opponent!");
    PutNewLine(door);
    CentredInColour(door, Colour::Red, "Re-open this door and play someone else!");
    WaitForEnter(door);
    return true;
  }
  if (game.callerBalance <= 0) {
    CentredInColour(door, Colour::White, "Sorry, buster! You're out of money!");
    PutNewLine(door);
    CentredInColour(door, Colour::Red,
                    "The Quillon Software casino's bouncers come and throw you out!");
    WaitForEnter(door);
    return true;
  }
  return false;
}

std::string AskBet(Door& door) {
  const Session& s = door.session;
  const Game& game = s.Game;
  if (s.StakeMode == StakeMode::kTime) {
    ShowPieces(door,
               {{Colour::White, "You currently have"},
                {Colour::Magenta, FormatNumber(WholeMinutes(s.SecondsLeft))},
                {Colour::White, " minutes to bet with."}},
               true);
    ShowPieces(door,
               {{Colour::White, "Your opponent, " + game.opponent.name + ", has"},
                {Colour::Green, FormatNumber(game.opponent.balance)},
                {Colour::White, " minutes to bet with."}},
               true);
    ShowPieces(door, {{Colour::Yellow, "Place your bet now "}}, false);
    ShowDefaultChoice(door);
    SelectColour(door, Colour::Yellow);
    return ReadReply(door, "=quit? ");
  }
  ShowTimeLeftTag(door);
  ShowPieces(door,
             {{Colour::Red, "You currently have $"},
              {Colour::Yellow, FormatNumberBare(game.callerBalance)},
              {Colour::Red, " to bet with."}},
             true);
  ShowPieces(door,
             {{Colour::Red, "Your opponent, " + game.opponent.name + ", has $"},
              {Colour::White, FormatNumberBare(game.opponent.balance)},
              {Colour::Red, " left to play with."}},
             true);
  ShowPieces(door, {{Colour::Yellow, "Place your bet now "}}, false);
  ShowDefaultChoice(door);
  ShowPieces(door, {{Colour::Yellow, "=quit? "}}, false);
  SelectColour(door, Colour::Magenta);
  return ReadReply(door, "$");
}

bool QuitConfirmed(Door& door) {
  PutNewLine(door);
  ShowPieces(
      door,
      {{Colour::White, "Quit "}, {Colour::Blue, door.session.DoorName}, {Colour::White, " now "}},
      false);
  ShowDefaultChoice(door);
  SelectColour(door, Colour::White);
  ReadReply(door, "=no? ");
  return NormaliseReply(door) == "y";
}

}  // namespace

void BeginTimeGame(Door& door) {
  Section guard(door, location::kVisit);
  Session& s = door.session;
  s.StakeMode = StakeMode::kTime;
  Opponent& dealer = s.Game.opponent;
  dealer = Opponent{};
  dealer.name = "The Dealer";
  dealer.firstName = "him";
  dealer.stopTotal = 9;
  dealer.balance = static_cast<float>(RoundHalfEven(s.SecondsLeft * 1.5f / 60.0f));
  dealer.startBalance = dealer.balance;
  s.Game.callerStartBalance = WholeMinutes(s.SecondsLeft);
}

void LoadCallerStake(Door& door, const PlayerRecord& record, int recordNumber) {
  Section guard(door, location::kVisit);
  Session& s = door.session;
  Game& game = s.Game;
  s.StakeMode = StakeMode::kScore;
  game.callerBalance = record.balance;
  game.callerRecordNumber = recordNumber;
  game.callerStartBalance = record.balance;
  game.callerPlaysOthers = record.playsOthers;
  game.callerStopTotal = record.stopTotal;
  game.loan = 0;
  if (game.callerBalance <= 0) {
    PutNewLine(door);
    ShowPieces(door,
               {{Colour::White, "Uh-oh! You don't have any money, we'll LEND you $100 to start!"}},
               true);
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
    game.inProgress = 1;
    game.callerTotal = 0;
    game.opponentTotal = 0;
    // Minutes on the clock come off a Time stake between bets.
    if (s.StakeMode == StakeMode::kTime) game.callerBalance = WholeMinutes(s.SecondsLeft);
    ClearScreen(door);
    if (GameOverShown(door)) return;

    const std::string reply = AskBet(door);
    game.bet = BetFromReply(reply);
    if (game.bet > game.callerBalance) {
      ShowPieces(door, {{Colour::White, "I'm sorry, you don't have enough to place that bet!"}},
                 true);
      WaitForEnter(door);
    } else if (game.bet > 0) {
      PlayRound(door);
    } else if (QuitConfirmed(door)) {
      return;
    }
  }
}

}  // namespace zendaro
