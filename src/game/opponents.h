#pragma once
// Choosing the caller's opponent for a Score game: The Dealer, or a stored player from the
// two-column list. Returns once `opponent` is loaded.
#include "door/door.h"

namespace zendaro {

void ChooseOpponent(Door& door);
void ShowOpponentList(Door& door);
void SetDealerOpponent(Door& door);

}  // namespace zendaro
