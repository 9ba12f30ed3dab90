#pragma once
// After a settled game: the ranking of every player, the offer to show it, the closing screen
// and the top ten posted (the bulletins, then the scores page).
#include "door/door.h"
#include "records/rankings.h"

namespace zendaro {

// Score games: the ranking of every whole record of the player file, sorted; asks whether to
// show it and shows it when wanted. Returns the table; the closing screen follows.
RankingTable RankPlayers(Door& door);
// The full ranking, paged; returns at its end (after the Enter pause) or when the caller
// stops it at a More prompt.
void ShowRankings(Door& door, const RankingTable& table);
// The closing lines and, after a Score game with bulletins configured, the bulletin update
// from `table` (the one RankPlayers returned). Returns; leaving the door follows.
void ClosingScreen(Door& door, const RankingTable& table);

// Whether anything is posted after a Score game: the bulletins (a BulletinPath that is not
// "none") or the scores page.
bool TopTenConfigured(Door& door);
// Posts the top ten of `table` everywhere it is configured: the bulletins, then the scores
// page. Marks door.topTenWritten first, so a failure is not tried again on the way out.
void WriteTopTen(Door& door, const RankingTable& table);
// WriteTopTen from the player file as it stands: what a way out posts after a game it (or the
// visit before it) settled. Sends nothing to the caller.
void RewriteTopTen(Door& door);
// Rewrites both bulletins of BulletinPath from `table`; the game's journal, kept for them,
// goes once they are in.
void WriteBulletins(Door& door, const RankingTable& table);
// For the end of a visit: a game whose bulletins are still due (a way out that never came to
// the closing screen) has them written now, and its journal goes. Never throws: a failure is
// told on standard error, and the journal stays for the next door.
void WriteDueBulletins(Door& door);

}  // namespace zendaro
