#pragma once
// A player record of "ZENUSERS": 36 bytes (first name 15, last name 15, balance as a
// little-endian IEEE single, stop total 1, plays-others 1). A NaN balance reads as 0, an
// infinite one as the largest float of its sign.
#include <string>
#include <string_view>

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
PlayerRecord DecodePlayer(std::string_view bytes);
// The balance of a record's 36 bytes, read as DecodePlayer reads it.
float DecodeBalance(std::string_view bytes);
// The board name of a record's bytes: both name fields with their spaces removed, one space
// between, control bytes as spaces (ShownText).
std::string BoardName(std::string_view bytes);

}  // namespace zendaro
