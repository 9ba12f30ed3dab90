#pragma once
// The game log "ZENDARO.LOG": three CR LF lines per settled game (an empty line, the date
// line, the result line), appended without a lock. The results listing finds an entry's date
// at the fourth character of its date line.
#include <string>
#include <string_view>

#include "door/door.h"
#include "platform/clock.h"

namespace zendaro {

constexpr const char* kGameLogName = "ZENDARO.LOG";

// The outcome words of an entry: ResultWord is "lost", "won", "tied for" or empty, and
// ResultAmount the amount with its leading space (" 12"), or empty.
struct GameResult {
  std::string ResultWord;
  std::string ResultAmount;
};

// Decided from the game as settled (the loan already taken back).
GameResult DecideResult(const Game& game);
// The third line of an entry, for the visit's stake mode.
std::string ResultLine(const Session& session, const GameResult& result);
// The whole entry as it goes into the file, line ends included.
std::string GameLogEntry(const TimeOfDay& when, std::string_view resultLine);
// Appends one entry, written in one piece so that entries of nodes writing at the same
// moment never interleave.
void AppendGameLog(Door& door, std::string_view resultLine);

}  // namespace zendaro
