#pragma once
// A player record of "ZENUSERS" as the door holds it.
#include <string>

namespace zendaro {

struct PlayerRecord {
  std::string firstName;  // 15 bytes as stored (space-filled)
  std::string lastName;   // 15 bytes as stored
  float balance = 0;
  std::string stopTotal;    // one character
  std::string playsOthers;  // one character
};

}  // namespace zendaro
