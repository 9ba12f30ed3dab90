#pragma once
// The player file "ZENUSERS": 36-byte records numbered from 1 (first name 15, last name 15,
// balance as a little-endian IEEE single, stop total 1, plays-others 1). A NaN balance reads
// as 0, an infinite one as the largest float of its sign. In NetworkMode each
// record write is surrounded by a byte-range lock of that record.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/door.h"
#include "formats/player_record.h"

namespace zendaro {

constexpr const char* kPlayerFileName = "ZENUSERS";
constexpr int kPlayerRecordSize = 36;

struct FoundPlayer {
  int recordNumber = 0;
  PlayerRecord record;
};

// The file's length / 36 (a real: fractional for a torn file). Creates the file when missing.
double PlayerCount(Door& door);
// Whole records only: a partial last record is never matched, listed or ranked.
int WholePlayerCount(Door& door);
// Looks up CallerFirstName/CallerLastName (spaces ignored, case counts, names cut to 15);
// creates the file when missing. The lowest matching record wins.
std::optional<FoundPlayer> FindCaller(Door& door);
// Writes a new record after the last whole one and returns its number and what it holds.
// Under the lock of the file's end the names are looked up again: when another node enrolled
// the same names meanwhile, that record comes back and nothing is written.
FoundPlayer AppendPlayer(Door& door, const PlayerRecord& record);
// A record that is not wholly in the file (it was cut short meanwhile) is failure 62, input
// past the end; so is a write of a record beyond the file's end.
PlayerRecord ReadPlayer(Door& door, int recordNumber);
void WritePlayer(Door& door, int recordNumber, const PlayerRecord& record);
// Applies `change` to record n as it stands in the file now: re-read under the record's lock
// (NetworkMode), changed, written with one positioned write, unlocked. Returns what was
// written. Keeps another node's change made since this visit read the record.
PlayerRecord UpdatePlayer(Door& door, int recordNumber,
                          const std::function<void(PlayerRecord&)>& change);

// The player file opened for reading and writing, created empty when missing.
std::unique_ptr<File> OpenPlayerFile(Door& door);
// Walks the whole records of `file` in file order, reading it in large chunks: `visit` gets
// each record's number and its 36 bytes (valid only during the call) and returns false to
// stop the walk. The number of records is taken from the length when the walk starts; a
// chunk that comes back short (the file was cut under the walk) is failure 62. Returns the
// number of records the file held.
int ScanPlayers(File& file, const std::function<bool(int, std::string_view)>& visit);
// The balance of a record's 36 bytes, read as DecodePlayer reads it.
float DecodeBalance(std::string_view bytes);
// The board name of a record's bytes: both name fields with their spaces removed, one space
// between, control bytes as spaces (ShownText).
std::string BoardName(std::string_view bytes);

// The 36 bytes of a record, and back.
std::string EncodePlayer(const PlayerRecord& record);
PlayerRecord DecodePlayer(std::string_view bytes);

}  // namespace zendaro
