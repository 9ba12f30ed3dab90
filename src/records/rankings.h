#pragma once
// After a settled game: the ranking of every player, the offer to show it, the closing screen
// and the top-ten bulletins.
#include "session/door.h"

namespace zendaro {

void RankPlayers(Door& door);    // Score games: fills, sorts, offers and shows the ranking
void ClosingScreen(Door& door);  // the closing lines and the bulletin update; returns

}  // namespace zendaro
