#pragma once
// After a settled game: the ranking of every player, the offer to show it, the closing screen
// and the top-ten bulletins.
#include <vector>

#include "door/door.h"

namespace zendaro {

// Score games: fills door.rankingTable from every whole record of the player file, sorts it,
// asks whether to show it and shows it when wanted. Returns; the closing screen follows.
void RankPlayers(Door& door);
// The full ranking, paged; returns at its end (after the Enter pause) or when the caller
// stops it at a More prompt.
void ShowRankings(Door& door);
// The closing lines and, after a Score game with bulletins configured, the bulletin update.
// Returns; leaving the door follows.
void ClosingScreen(Door& door);
// Rewrites the colour bulletin (BulletinPath + "g") and then the plain one (BulletinPath)
// with places 1 to 10 of door.rankingTable; places beyond the table are empty.
void WriteBulletins(Door& door);

// Fills door.rankingTable from every whole record of the player file and sorts it.
void LoadRankingTable(Door& door);
// Place `place` (from 1) of the ranking with the player's board name; an empty name and a
// balance of 0 beyond the last player. A record cut off since the table was read is
// failure 62.
RankingEntry RankingPlace(Door& door, size_t place);

// Highest balance first, by the door's own diminishing-gap exchange sort. Equal balances are
// never exchanged with each other directly, but the order they end in is this procedure's
// and observable on the board, so it must not be replaced by a sort that orders them
// otherwise.
void SortRankingTable(std::vector<RankingKey>& keys);

}  // namespace zendaro
