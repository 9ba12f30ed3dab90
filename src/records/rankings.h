#pragma once
// After a settled game: the ranking of every player, the offer to show it, the closing screen
// and the top-ten bulletins.
#include <string>
#include <vector>

#include "door/door.h"

namespace zendaro {

// One player on the board: both name fields with their spaces removed, one space between.
struct RankingEntry {
  std::string name;
  float balance = 0;
};
using RankingTable = std::vector<RankingEntry>;

// Score games: the ranking of every whole record of the player file, sorted; asks whether to
// show it and shows it when wanted. Returns the table; the closing screen follows.
RankingTable RankPlayers(Door& door);
// The full ranking, paged; returns at its end (after the Enter pause) or when the caller
// stops it at a More prompt.
void ShowRankings(Door& door, const RankingTable& table);
// The closing lines and, after a Score game with bulletins configured, the bulletin update
// from `table` (the one RankPlayers returned). Returns; leaving the door follows.
void ClosingScreen(Door& door, const RankingTable& table);
// Rewrites the colour bulletin (BulletinPath + "g") and then the plain one (BulletinPath)
// with places 1 to 10 of `table`; places beyond the table are empty.
void WriteBulletins(Door& door, const RankingTable& table);

// Highest balance first, by the door's own diminishing-gap exchange sort. Equal balances are
// never exchanged with each other directly, but the order they end in is this procedure's
// and observable on the board, so it must not be replaced by another sort.
void SortRankingTable(RankingTable& table);

}  // namespace zendaro
