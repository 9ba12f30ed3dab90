#pragma once
// The player file "ZENUSERS": records of formats/player_record.h numbered from 1. Under a
// LockPolicy that says so (several nodes share the file) each record write is surrounded by a
// byte-range lock of that record.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/player_record.h"
#include "env/clock.h"
#include "env/files.h"
#include "records/record_locks.h"

namespace zendaro {

constexpr const char* kPlayerFileName = "ZENUSERS";

struct FoundPlayer {
  int recordNumber = 0;
  PlayerRecord record;
};

// The player file of the door directory over `files`. Each call opens the file and lets it go
// again, so an object may live as long as its Files and Clock do. Locks are taken as its policy
// says; a lock not had within the policy's wait runs the policy's onGiveUp and then fails with
// code 70.
class PlayerFile {
 public:
  PlayerFile(Files& files, Clock& clock, LockPolicy policy = {});

  // Whole records only: a partial last record is never matched, listed or ranked.
  int WholeCount();
  // Looks up `first`/`last` (spaces ignored, case ignored, names cut to 15); creates the
  // file when missing. The lowest matching record wins.
  std::optional<FoundPlayer> Find(const std::string& first, const std::string& last);
  // Writes a new record after the last whole one and returns its number and what it holds.
  // Under the lock of the file's end the names are looked up again: when another node
  // enrolled the same names meanwhile, that record comes back and nothing is written.
  FoundPlayer Append(const PlayerRecord& record);
  // A record that is not wholly in the file (it was cut short meanwhile) is failure 62, input
  // past the end; so is a write of a record beyond the file's end.
  PlayerRecord Read(int recordNumber);
  void Write(int recordNumber, const PlayerRecord& record);
  // Applies `change` to record n as it stands in the file now: re-read under the record's
  // lock, changed, written with one positioned write, unlocked. Returns what was written.
  // Keeps another node's change made since the record was last read.
  PlayerRecord Update(int recordNumber, const std::function<void(PlayerRecord&)>& change);

  // For the SysOp's commands, run beside nodes that play (give them a policy that locks): the
  // file must exist (it is never created here).
  //
  // Every whole record in file order, each read under its lock, so that a record another
  // node is writing at that moment is seen as it was before or after the write, never half of
  // each.
  std::vector<PlayerRecord> ReadAll();
  // Sets the balance of every whole record to `amount`, record by record: each is re-read
  // under its lock, changed and written before the lock goes, so a settlement that lands
  // meanwhile applies its own change to the record as it then stands and none is lost.
  // Records enrolled while this runs are reset too. Returns the number of records reset.
  int ResetAllBalances(float amount);

 private:
  class WriteLock;
  PlayerRecord UpdateIn(File& file, int recordNumber,
                        const std::function<void(PlayerRecord&)>& change);

  Files& files_;
  Clock& clock_;
  LockPolicy policy_;
};

// Where record `recordNumber` (from 1) starts in the file.
uint64_t PlayerRecordOffset(int recordNumber);
// Settlements take turns: each holds this byte of the player file, far past any record, from
// before it looks for journals left behind to the end of writing its records and entry.
constexpr uint64_t kSettleLockOffset = uint64_t{1} << 50;

// The player file opened for reading and writing, created empty when missing.
std::unique_ptr<File> OpenPlayerFile(Files& files);
// Walks the whole records of `file` in file order, reading it in large chunks: `visit` gets
// each record's number and its 36 bytes (valid only during the call) and returns false to
// stop the walk. The number of records is taken from the length when the walk starts; a
// chunk that comes back short (the file was cut under the walk) is failure 62. Returns the
// number of records the file held.
int ScanPlayers(File& file, const std::function<bool(int, std::string_view)>& visit);

}  // namespace zendaro
