#pragma once
// Settling the visit's game once: the outcome gathered from the game as it ends, then the
// player records (Score) and the three-line entry of the game log, written by records/.
// Returns to its caller; the visit flow goes on to the rankings.
#include <string>

#include "door/door.h"
#include "formats/game_log_entry.h"

namespace zendaro {

void SettleGame(Door& door);

// Decided from the game as settled (the loan already taken back).
GameResult DecideResult(const Game& game);
// The third line of an entry, for the visit's stake mode.
std::string ResultLine(const Session& session, const GameResult& result);

}  // namespace zendaro
