#pragma once
// One round for the bet just placed: the caller's two cards and the offer of a third, the
// opponent's hand played by its stop total, and the bet moved at even money.
#include "door/door.h"

namespace zendaro {

// A total after adding a card: kept 0 to 9.
float AddToTotal(float total, float value);

enum class ThirdCard { kDeclinesAhead, kDeclinesAtStop, kTakes };
// The opponent's decision on its two-card total T against the caller's final total C with
// stop total S: ahead never draws; a stop total below 9 stands at or above it; else it draws.
ThirdCard OpponentThirdCard(float opponentTotal, float callerTotal, float stopTotal);

// REQUIRES: bet of 1 or more, not above callerBalance. A bet above the opponent's balance is
// refused before any card is drawn.
void PlayRound(Door& door);

}  // namespace zendaro
