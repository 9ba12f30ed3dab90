#pragma once
// Starting a game and the betting loop. Each returns to the visit flow: BeginTimeGame and
// LoadCallerStake when the caller's side is set up, BettingLoop when the game has ended.
#include "door/door.h"
#include "formats/player_record.h"

namespace zendaro {

void BeginTimeGame(Door& door);  // Time stakes against The Dealer
void LoadCallerStake(Door& door, const PlayerRecord& record, int recordNumber);
void BettingLoop(Door& door);

}  // namespace zendaro
