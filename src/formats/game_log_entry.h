#pragma once
// An entry of the game log "ZENDARO.LOG": three CR LF lines (an empty line, the date line
// "On mm-dd-yyyy at hh:mm:ss -", the result line). The results listing finds an entry's date
// at the fourth character of its date line.
#include <string>
#include <string_view>

#include "base/time_of_day.h"

namespace zendaro {

// The outcome words of an entry: ResultWord is "lost", "won", "tied for" or empty, and
// ResultAmount the amount with its leading space (" 12"), or empty.
struct GameResult {
  std::string ResultWord;
  std::string ResultAmount;
};

// The result line of a Time game (always against The Dealer) and of a Score game. `caller`
// is "First Last" as the caller signed on.
std::string TimeResultLine(std::string_view caller, const GameResult& result);
std::string ScoreResultLine(std::string_view caller, std::string_view opponent,
                            const GameResult& result);
// The whole entry as it goes into the file, line ends included.
std::string GameLogEntry(const TimeOfDay& when, std::string_view resultLine);

// An entry as it was read back: the texts of its date line and its result line, bytes as
// they stand in the file.
struct LoggedGame {
  std::string date;    // mm-dd-yyyy
  std::string time;    // hh:mm:ss
  std::string result;  // the line after the date line; empty when there is none
};
// Whether `line` is a date line, exactly as GameLogEntry writes one; its date and time.
bool ReadDateLine(std::string_view line, std::string* date, std::string* time);

}  // namespace zendaro
