#pragma once
// The game log "ZENDARO.LOG": one entry of formats/game_log_entry.h per settled game,
// appended without a lock.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/game_log_entry.h"
#include "env/clock.h"
#include "env/files.h"

namespace zendaro {

constexpr const char* kGameLogName = "ZENDARO.LOG";

// The game log of the door directory over `files`; the clock dates the entries. Each call
// opens the log and lets it go again.
class GameLog {
 public:
  GameLog(Files& files, Clock& clock) : files_(files), clock_(clock) {}

  // Appends the entry of `resultLine`, dated now (see AppendEntry).
  void Append(std::string_view resultLine);
  // Appends a whole entry, written in one piece so that entries of nodes writing at the same
  // moment never interleave, and flushed to the disk.
  void AppendEntry(std::string_view entry);
  // The log's length; 0 when there is no log yet.
  uint64_t Length();
  // Whether the log holds `entry` after `from`: read from there (the tail an entry written
  // since then can be in), so that another node's entries appended meanwhile do not hide it.
  // False when there is no log.
  bool HoldsEntryAfter(uint64_t from, std::string_view entry);
  // The newest `count` entries, newest first (LastGames); none when there is no log yet.
  std::vector<LoggedGame> Last(size_t count);

 private:
  Files& files_;
  Clock& clock_;
};

// The newest `count` entries of `log`, newest first, read from its end backwards: the time
// and memory they take do not grow with the log. Lines that belong to no entry are passed
// over.
std::vector<LoggedGame> LastGames(File& log, size_t count);

}  // namespace zendaro
