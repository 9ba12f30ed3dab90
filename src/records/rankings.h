#pragma once
// After a settled game: the ranking of every player, the offer to show it, the closing screen
// and the top-ten bulletins.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "door/door.h"
#include "env/files.h"

namespace zendaro {

// A place of the ranking as it is shown: the board name and the balance.
struct RankingEntry {
  std::string name;
  float balance = 0;
};

// A player as the ranking sorts it: the balance and the record's index (0 = the first).
struct RankingKey {
  float balance = 0;
  uint32_t record = 0;
};

// The ranking of every player, highest first. Names are read back from the player file, kept
// open for the purpose, only for the places that are shown or written.
struct RankingTable {
  std::vector<RankingKey> keys;
  std::unique_ptr<File> file;
  size_t size() const { return keys.size(); }
};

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
// The same for the bulletin path `path` (what the game's journal noted).
void WriteBulletinsTo(Door& door, const RankingTable& table, const std::string& path);
// A bulletin path is set and is not "none".
bool BulletinsConfigured(const Session& session);

// Whether anything is posted after a Score game: the bulletins (a BulletinPath that is not
// "none") or the scores page.
bool TopTenConfigured(const Door& door);
// Posts the top ten of `table` everywhere it is configured: the bulletins, then the scores
// page. Marks door.topTenWritten first, so a failure is not tried again on the way out.
void WriteTopTen(Door& door, const RankingTable& table);
// WriteTopTen from the player file as it stands: what a way out posts after a game it (or the
// visit before it) settled, and what "zendaro --bulletins" posts. Sends nothing to the caller.
void RewriteTopTen(Door& door);

// Every whole record of the player file, sorted.
RankingTable LoadRankingTable(Door& door);
// Place `place` (from 1) of the ranking with the player's board name; an empty name and a
// balance of 0 beyond the last player. A record cut off since the table was read is
// failure 62.
RankingEntry RankingPlace(const RankingTable& table, size_t place);

// Highest balance first, by the door's own diminishing-gap exchange sort. Equal balances are
// never exchanged with each other directly, but the order they end in is this procedure's
// and observable on the board, so it must not be replaced by a sort that orders them
// otherwise.
void SortRankingTable(std::vector<RankingKey>& keys);

}  // namespace zendaro
