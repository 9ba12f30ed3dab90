#pragma once
// Choosing the caller's opponent for a Score game: The Dealer, or a stored player from the
// two-column list. Returns once `opponent` is loaded.
#include "door/door.h"

namespace zendaro {

void ChooseOpponent(Door& door);
void ShowOpponentList(Door& door);
// The Dealer ten times the caller's balance (at most the largest balance).
void SetDealerOpponent(Door& door);
// The house as an opponent holding `balance`: no record, stops at 9, "him" in the messages.
Opponent TheDealer(float balance);

}  // namespace zendaro
