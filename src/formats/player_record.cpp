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

PlayerRecord DecodePlayer(const std::string& stored) {
  // A record cut short (only ever past the end) reads as if filled with zero bytes.
  std::string bytes = stored.substr(0, kPlayerRecordSize);
  bytes.resize(kPlayerRecordSize, '\0');
  PlayerRecord record;
  record.firstName = bytes.substr(0, kPlayerNameWidth);
  record.lastName = bytes.substr(kPlayerNameWidth, kPlayerNameWidth);
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i)
    bits |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[30 + i])) << (8 * i);
  std::memcpy(&record.balance, &bits, sizeof bits);
  // Bits that are no number at all compare false both ways, so such a player would bet
  // without limit and settle to nothing: a damaged balance holds no money. An infinite one
  // could never be lost or won and reads as the largest balance of its sign.
  if (std::isnan(record.balance)) record.balance = 0;
  if (std::isinf(record.balance))
    record.balance = std::copysign(std::numeric_limits<float>::max(), record.balance);
  record.stopTotal = bytes.substr(34, 1);
  record.playsOthers = bytes.substr(35, 1);
  return record;
}

}  // namespace zendaro
