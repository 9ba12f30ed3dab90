#pragma once
// The player file "ZENUSERS": records of formats/player_record.h numbered from 1. In
// NetworkMode each record write is surrounded by a byte-range lock of that record.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "door/door.h"
#include "formats/player_record.h"

namespace zendaro {

constexpr const char* kPlayerFileName = "ZENUSERS";

struct FoundPlayer {
  int recordNumber = 0;
  PlayerRecord record;
};

// Whole records only: a partial last record is never matched, listed or ranked.
int WholePlayerCount(Door& door);
// Looks up CallerFirstName/CallerLastName (spaces ignored, case counts, names cut to 15);
// creates the file when missing. The lowest matching record wins.
std::optional<FoundPlayer> FindCaller(Door& door);
// Writes a new record after the last whole one and returns its number.
int AppendPlayer(Door& door, const PlayerRecord& record);
PlayerRecord ReadPlayer(Door& door, int recordNumber);
// Every whole record in file order (record n at index n - 1), read in one pass.
std::vector<PlayerRecord> ReadAllPlayers(Door& door);
void WritePlayer(Door& door, int recordNumber, const PlayerRecord& record);
// Applies `change` to record n as it stands in the file now: re-read under the record's lock
// (NetworkMode), changed, written with one positioned write, unlocked. Returns what was
// written. Keeps another node's change made since this visit read the record.
PlayerRecord UpdatePlayer(Door& door, int recordNumber,
                          const std::function<void(PlayerRecord&)>& change);

}  // namespace zendaro
