#pragma once
// The ranking of every player of the player file, highest balance first, as the bulletins,
// the scores page and the rankings screen show it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// Every whole record of the player file, sorted (the file is created empty when missing).
RankingTable LoadRankingTable(Files& files);
// Place `place` (from 1) of the ranking with the player's board name; an empty name and a
// balance of 0 beyond the last player. A record cut off since the table was read is
// failure 62.
RankingEntry RankingPlace(const RankingTable& table, size_t place);

// Highest balance first, by the door's own diminishing-gap exchange sort. Equal balances are
// never exchanged with each other directly, but the order they end in is this procedure's
// and observable on the board, so it must not be replaced by a sort that orders them
// otherwise.
void SortRankingTable(std::vector<RankingKey>& keys);

// How the ranking's lines show a place: the number ending in one column ("  1. ", " 10. ",
// "100. ") and the dots that fill a name out to the balance's column.
std::string PlaceNumberText(int place);
std::string NameDots(const std::string& name);

}  // namespace zendaro
