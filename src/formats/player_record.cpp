#include "formats/player_record.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "base/text.h"

namespace zendaro {

std::string EncodePlayer(const PlayerRecord& record) {
  std::string bytes =
      FitField(record.firstName, kPlayerNameWidth) + FitField(record.lastName, kPlayerNameWidth);
  uint32_t bits = 0;
  static_assert(sizeof bits == sizeof record.balance);
  std::memcpy(&bits, &record.balance, sizeof bits);
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
  bytes += FitField(record.stopTotal, 1);
  bytes += FitField(record.playsOthers, 1);
  return bytes;
}

PlayerRecord DecodePlayer(std::string_view stored) {
  // A record cut short (only ever past the end) reads as if filled with zero bytes.
  std::string bytes(stored.substr(0, kPlayerRecordSize));
  bytes.resize(kPlayerRecordSize, '\0');
  PlayerRecord record;
  record.firstName = bytes.substr(0, kPlayerNameWidth);
  record.lastName = bytes.substr(kPlayerNameWidth, kPlayerNameWidth);
  record.balance = DecodeBalance(bytes);
  record.stopTotal = bytes.substr(34, 1);
  record.playsOthers = bytes.substr(35, 1);
  return record;
}

float DecodeBalance(std::string_view bytes) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i)
    bits |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[30 + i])) << (8 * i);
  float balance;
  std::memcpy(&balance, &bits, sizeof bits);
  // Bits that are no number at all compare false both ways, so such a player would bet
  // without limit and settle to nothing: a damaged balance holds no money. An infinite one
  // could never be lost or won and reads as the largest balance of its sign.
  if (std::isnan(balance)) return 0;
  if (std::isinf(balance)) return std::copysign(std::numeric_limits<float>::max(), balance);
  return balance;
}

std::string BoardName(std::string_view bytes) {
  std::string name;
  name.reserve(2 * kPlayerNameWidth + 1);
  for (int i = 0; i < kPlayerNameWidth; ++i)
    if (bytes[i] != ' ') name.push_back(bytes[i]);
  name.push_back(' ');
  for (int i = kPlayerNameWidth; i < 2 * kPlayerNameWidth; ++i)
    if (bytes[i] != ' ') name.push_back(bytes[i]);
  // Shown to every caller and posted to the bulletins: a planted control byte goes as a space.
  return ShownText(name);
}

}  // namespace zendaro
