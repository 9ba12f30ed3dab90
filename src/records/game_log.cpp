/*
 * Writes settled games to a log and reads them back. Both appends end in AppendEntry, which syncs
 * before it returns, while the readers share OpenIfThere, so a log not there yet reads as empty.
 * LastGames pairs each date line with the line just below it.
 */
#include "records/game_log.h"

#include <algorithm>
#include <memory>

#include "base/failure.h"
#include "records/reverse_line_reader.h"

namespace zendaro {
namespace {

// The log opened for reading, or null when there is none yet.
std::unique_ptr<File> OpenIfThere(Files& files) {
  try {
    return files.Open(kGameLogName, OpenMode::kRead);
  } catch (const DoorFailure& failure) {
    // Only a missing log counts as empty; other failures reach the caller.
    if (failure.code != kFileNotFound) throw;
  }
  return nullptr;
}

}  // namespace

void GameLog::Append(std::string_view resultLine) {
  AppendEntry(GameLogEntry(clock_.Now(), resultLine));
}

void GameLog::AppendEntry(std::string_view entry) {
  auto log = files_.Open(kGameLogName, OpenMode::kAppend);
  log->Append(entry);
  log->Sync();
}

uint64_t GameLog::Length() {
  const auto log = OpenIfThere(files_);
  return log ? log->Length() : 0;
}

bool GameLog::HoldsEntryAfter(uint64_t from, std::string_view entry) {
  const auto log = OpenIfThere(files_);
  if (!log) return false;
  const uint64_t length = log->Length();
  // Keeps the subtraction below from wrapping when the log is shorter than `from`: with 500 and a
  // length of 300, start is 300 and nothing is read.
  const uint64_t start = std::min(from, length);
  const std::string tail = log->ReadAt(start, static_cast<size_t>(length - start));
  return tail.find(entry) != std::string::npos;
}

std::vector<LoggedGame> GameLog::Last(size_t count) {
  const auto log = OpenIfThere(files_);
  if (!log) return {};
  return LastGames(*log, count);
}

std::vector<LoggedGame> LastGames(File& log, size_t count) {
  std::vector<LoggedGame> games;
  // The size is checked only after a push, so 0 would never match and the whole log would be read.
  if (count == 0) return games;
  ReverseLineReader lines(log);
  // Read backwards, an entry's result line comes before its date line.
  std::string after;
  bool haveAfter = false;
  LoggedGame game;
  std::string_view line;
  while (lines.Previous(&line)) {
    if (ReadDateLine(line, &game.date, &game.time)) {
      // A date line ending the log gets an empty result.
      game.result = haveAfter ? after : std::string();
      games.push_back(game);
      if (games.size() == count) break;
    }
    after.assign(line);
    haveAfter = true;
  }
  return games;
}

}  // namespace zendaro
