#pragma once
// The game log "ZENDARO.LOG": one entry of formats/game_log_entry.h per settled game,
// appended without a lock.
#include <string>
#include <string_view>
#include <vector>

#include "door/door.h"
#include "env/files.h"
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

// The newest `count` entries of `log`, newest first, read from its end backwards: the time
// and memory they take do not grow with the log. Lines that belong to no entry are passed
// over.
std::vector<LoggedGame> LastGames(File& log, size_t count);
// The same of the door's game log; none when there is no log yet.
std::vector<LoggedGame> LastGames(Door& door, size_t count);

}  // namespace zendaro
