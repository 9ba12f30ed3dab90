#pragma once
// The settlement journal: everything one settled game writes (its player records, its game-log
// entry, whether bulletins are due), put on the disk before any of it is applied, so that a
// door that dies part-way leaves what the next door needs to finish the game's writes.
//
// Layout (integers little-endian):
//   "ZJNL", version byte (1), state byte, body length (u32), body, CRC-32 (u32) of every byte
//   before it but the state byte.
// The state byte changes in place (one byte written) once the records and the entry are in;
// it stays outside the checksum for that reason. Body:
//   log length (u64), entry length (u32) + entry, bulletin path length (u16) + path,
//   record count (u8), and per record: number (u32), start and end balance (f32 each), the
//   record as the game leaves it (36 bytes), a before flag (u8) and, when set, the record as
//   read under its lock just before the journal was written (36 bytes).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zendaro {

constexpr size_t kJournalStateOffset = 5;
constexpr char kJournalPending = 'P';   // nothing known to be applied yet
constexpr char kJournalRecorded = 'R';  // records and entry are in; bulletins still due

struct JournalRecord {
  uint32_t number = 0;  // from 1
  float startBalance = 0;
  float endBalance = 0;
  std::string after;  // 36 bytes
  // Present when the journal was written under the record's lock: the bytes it then held.
  // Absent, the game's change (end minus start) is laid onto the record as it stands.
  std::optional<std::string> before;
};

struct SettlementJournal {
  char state = kJournalPending;
  uint64_t logLength = 0;              // the game log's length when the journal was written
  std::string logEntry;                // the entry exactly as appended
  std::string bulletinPath;            // empty: no bulletins to write for this game
  std::vector<JournalRecord> records;  // at most two
};

std::string EncodeJournal(const SettlementJournal& journal);
// nullopt for anything but a whole journal of a known version: a torn or foreign file.
std::optional<SettlementJournal> DecodeJournal(std::string_view bytes);

}  // namespace zendaro
