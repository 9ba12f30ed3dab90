#pragma once
// The scores page of the ScoresPage setting, written beside the bulletins: the board's name,
// the top ten of a ranking, the newest games of the log and when it was made.
#include "door/door.h"
#include "records/rankings.h"

namespace zendaro {

// How many of the newest games the page shows.
constexpr size_t kPageGames = 20;

// Whether the SysOp asked for a page.
bool ScoresPageConfigured(const Door& door);
// Replaces the page at the ScoresPage path as a whole, like a bulletin. A failure to read
// the log or write the page is thrown as the files throw it.
void WriteScoresPage(Door& door, const RankingTable& table);

}  // namespace zendaro
