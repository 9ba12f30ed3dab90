#pragma once
// A player record of "ZENUSERS": 36 bytes (first name 15, last name 15, balance as a
// little-endian IEEE single, stop total 1, plays-others 1). A NaN balance reads as 0, an
// infinite one as the largest float of its sign.
#include <string>

namespace zendaro {

constexpr int kPlayerRecordSize = 36;
constexpr int kPlayerNameWidth = 15;

struct PlayerRecord {
  std::string firstName;  // 15 bytes as stored (space-filled)
  std::string lastName;   // 15 bytes as stored
  float balance = 0;
  std::string stopTotal;    // one character
  std::string playsOthers;  // one character
};

// The 36 bytes of a record (names cut or filled to 15), and back (a record cut short reads as
// if filled with zero bytes).
std::string EncodePlayer(const PlayerRecord& record);
PlayerRecord DecodePlayer(const std::string& bytes);

}  // namespace zendaro
