#include "formats/game_log_entry.h"

#include "base/text.h"

namespace zendaro {

std::string TimeResultLine(std::string_view caller, const GameResult& result) {
  return std::string(caller) + " played The Dealer for time and " + result.ResultWord +
         result.ResultAmount + " minutes!";
}

std::string ScoreResultLine(std::string_view caller, std::string_view opponent,
                            const GameResult& result) {
  return std::string(caller) + " played " + std::string(opponent) + " for score and " +
         result.ResultWord + " $" + RemoveSpaces(result.ResultAmount) + ".";
}

std::string GameLogEntry(const TimeOfDay& when, std::string_view resultLine) {
  return "\r\nOn " + DateText(when) + " at " + TimeText(when) + " -\r\n" + std::string(resultLine) +
         "\r\n";
}

}  // namespace zendaro
