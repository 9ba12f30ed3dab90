#include "records/rankings.h"

#include "base/text.h"
#include "formats/player_record.h"
#include "base/failure.h"
#include "records/player_file.h"

namespace zendaro {
namespace {

constexpr size_t kNameColumn = 36;  // the dots fill a name out to this width

// Keeps the place numbers ending in one column: up to 9, up to 99, from 100 on.
std::string PlacePad(int place) {
  if (place <= 9) return "  ";
  if (place <= 99) return " ";
  return "";
}

}  // namespace

std::string PlaceNumberText(int place) {
  return PlacePad(place) + FormatNumber(static_cast<float>(place)) + ". ";
}

std::string NameDots(const std::string& name) {
  return std::string(name.size() < kNameColumn ? kNameColumn - name.size() : 0, '.');
}

void SortRankingTable(std::vector<RankingKey>& keys) {
  // The gaps 2^k - 1 down to 1. At each gap the exchange passes, repeated until nothing
  // moves, leave every chain i, i + gap, i + 2 gap, ... sorted highest first with equal
  // balances in the order they came in (an exchange only ever swaps neighbours of the chain
  // that are out of order): that is exactly a stable sort of each chain, which an insertion
  // sort per chain does in far fewer steps. Across chains, equal balances may still pass
  // each other, and the board shows that order, so the gaps stay as they are.
  const size_t n = keys.size();
  size_t gap = 1;
  while (n >= gap) gap *= 2;
  while (gap > 1) {
    gap = (gap - 1) / 2;
    for (size_t i = gap; i < n; ++i) {
      const RankingKey key = keys[i];
      size_t j = i;
      for (; j >= gap && keys[j - gap].balance < key.balance; j -= gap) keys[j] = keys[j - gap];
      keys[j] = key;
    }
  }
}

RankingTable LoadRankingTable(Files& files) {
  RankingTable table;
  table.file = OpenPlayerFile(files);
  table.keys.reserve(static_cast<size_t>(table.file->Length() / kPlayerRecordSize));
  ScanPlayers(*table.file, [&](int number, std::string_view bytes) {
    table.keys.push_back({DecodeBalance(bytes), static_cast<uint32_t>(number - 1)});
    return true;
  });
  SortRankingTable(table.keys);
  return table;
}

RankingEntry RankingPlace(const RankingTable& table, size_t place) {
  if (place < 1 || place > table.keys.size()) return RankingEntry{};
  const RankingKey& key = table.keys[place - 1];
  const std::string bytes =
      table.file->ReadAt(static_cast<uint64_t>(key.record) * kPlayerRecordSize, kPlayerRecordSize);
  // The record was whole when the table was read; cut off since, its name is gone with it.
  if (bytes.size() != static_cast<size_t>(kPlayerRecordSize)) throw DoorFailure(kInputPastEnd);
  return RankingEntry{BoardName(bytes), key.balance};
}

}  // namespace zendaro
