#pragma once
// The game log "ZENDARO.LOG": one entry of formats/game_log_entry.h per settled game,
// appended without a lock.
#include <string>
#include <string_view>

#include "door/door.h"
#include "formats/game_log_entry.h"

namespace zendaro {

constexpr const char* kGameLogName = "ZENDARO.LOG";

// Decided from the game as settled (the loan already taken back).
GameResult DecideResult(const Game& game);
// The third line of an entry, for the visit's stake mode.
std::string ResultLine(const Session& session, const GameResult& result);
// Appends one entry, written in one piece so that entries of nodes writing at the same
// moment never interleave, and flushed to the disk.
void AppendGameLog(Door& door, std::string_view resultLine);

}  // namespace zendaro
