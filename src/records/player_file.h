#pragma once
// The player file "ZENUSERS": 36-byte records numbered from 1 (first name 15, last name 15,
// balance as a little-endian IEEE single, stop total 1, plays-others 1). In NetworkMode each
// record write is surrounded by a byte-range lock of that record.
#include <optional>

#include "records/player_record.h"
#include "session/door.h"

namespace zendaro {

struct FoundPlayer {
  int recordNumber = 0;
  PlayerRecord record;
};

// Looks up CallerFirstName/CallerLastName (spaces ignored, case counts); creates the file when
// missing. The lowest matching record wins.
std::optional<FoundPlayer> FindCaller(Door& door);

}  // namespace zendaro
