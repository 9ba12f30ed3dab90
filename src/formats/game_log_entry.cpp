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

bool ReadDateLine(std::string_view line, std::string* date, std::string* time) {
  // "On " date(10) " at " time(8) " -": a result line that happens to begin with "On " (a
  // player of that name) is never taken for one.
  constexpr size_t kDate = 3, kTime = 17, kSize = 27;
  if (line.size() != kSize || line.substr(0, kDate) != "On " || line.substr(13, 4) != " at " ||
      line.substr(25) != " -")
    return false;
  date->assign(line.substr(kDate, 10));
  time->assign(line.substr(kTime, 8));
  return true;
}

}  // namespace zendaro
