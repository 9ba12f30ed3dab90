#pragma once
// The one game of the visit and the party the caller plays against. Plain data: the game's
// procedures (betting, rounds, opponents, settlement) fill and read it.
#include <array>
#include <string>

namespace zendaro {

struct Card {
  std::string text;  // face text then suit text: "a deuce of Spades"
  float value = 0;   // 0 to 9
};

// Cards 1 and 2 are dealt; card 3 is the one taken if that side draws. All three are drawn.
using Hand = std::array<Card, 3>;

// Where a visit's cards come from when not from the clock's draw: tests stack the deck with
// one. Each call deals one new hand.
class CardSource {
 public:
  virtual ~CardSource() = default;
  virtual Hand Deal() = 0;
};

struct Opponent {
  std::string name;       // what every message shows: "The Dealer", or "First Last"
  std::string firstName;  // "him" for The Dealer; the stored 15-byte field as read otherwise
  std::string lastName;   // the stored 15-byte field as read
  float balance = 0;
  float startBalance = 0;
  float stopTotal = 0;
  std::string playsOthers;
  int recordNumber = 0;
};

struct Game {
  float callerBalance = 0;
  float callerStartBalance = 0;
  float loan = 0;
  int callerRecordNumber = 0;
  std::string callerStopTotal;
  std::string callerPlaysOthers;
  Opponent opponent;
  float bet = 0;
  float callerTotal = 0;
  float opponentTotal = 0;
  bool inProgress = false;
};

}  // namespace zendaro
