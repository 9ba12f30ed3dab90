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

// Highest balance first, by the door's own diminishing-gap exchange sort. Equal balances are
// never exchanged with each other directly, but the order they end in is this procedure's
// and observable on the board, so it must not be replaced by another sort.
void SortRankingTable(std::vector<RankingEntry>& table);

}  // namespace zendaro
