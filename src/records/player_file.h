#pragma once
// The player file "ZENUSERS": records of formats/player_record.h numbered from 1. In
// NetworkMode each record write is surrounded by a byte-range lock of that record.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/door.h"
#include "env/files.h"
#include "formats/player_record.h"

namespace zendaro {

constexpr const char* kPlayerFileName = "ZENUSERS";

struct FoundPlayer {
  int recordNumber = 0;
  PlayerRecord record;
};

// Whole records only: a partial last record is never matched, listed or ranked.
int WholePlayerCount(Door& door);
// Looks up CallerFirstName/CallerLastName (spaces ignored, case counts, names cut to 15);
// creates the file when missing. The lowest matching record wins.
std::optional<FoundPlayer> FindCaller(Door& door);
// Writes a new record after the last whole one and returns its number and what it holds.
// Under the lock of the file's end the names are looked up again: when another node enrolled
// the same names meanwhile, that record comes back and nothing is written.
FoundPlayer AppendPlayer(Door& door, const PlayerRecord& record);
// A record that is not wholly in the file (it was cut short meanwhile) is failure 62, input
// past the end; so is a write of a record beyond the file's end.
PlayerRecord ReadPlayer(Door& door, int recordNumber);
void WritePlayer(Door& door, int recordNumber, const PlayerRecord& record);
// Applies `change` to record n as it stands in the file now: re-read under the record's lock
// (NetworkMode), changed, written with one positioned write, unlocked. Returns what was
// written. Keeps another node's change made since this visit read the record. Settlement's
// own write: it waits up to a minute for a lock held elsewhere, the others 5 seconds.
PlayerRecord UpdatePlayer(Door& door, int recordNumber,
                          const std::function<void(PlayerRecord&)>& change);

// Under the host's stop a wait for a lock lasts at most this long after the stop is first
// seen: the host kills the door a few seconds after its signal.
constexpr double kStopGraceSeconds = 3.0;
// Takes a write lock on `length` bytes of `file` from `offset`, waiting up to `waitSeconds`
// for another holder to let go, and once the host's stop has come at most kStopGraceSeconds
// more. False when it was not had.
bool LockWithin(Door& door, File& file, uint64_t offset, uint64_t length, double waitSeconds);
// How long settlement waits for a lock held elsewhere.
double SettlementLockWaitSeconds();
// Where record `recordNumber` (from 1) starts in the file.
uint64_t PlayerRecordOffset(int recordNumber);
// Settlements take turns: each holds this byte of the player file, far past any record, from
// before it looks for journals left behind to the end of writing its records and entry.
constexpr uint64_t kSettleLockOffset = uint64_t{1} << 50;

// The player file opened for reading and writing, created empty when missing.
std::unique_ptr<File> OpenPlayerFile(Door& door);
// Walks the whole records of `file` in file order, reading it in large chunks: `visit` gets
// each record's number and its 36 bytes (valid only during the call) and returns false to
// stop the walk. The number of records is taken from the length when the walk starts; a
// chunk that comes back short (the file was cut under the walk) is failure 62. Returns the
// number of records the file held.
int ScanPlayers(File& file, const std::function<bool(int, std::string_view)>& visit);

// For the SysOp's commands, run beside nodes that play: the file must exist (it is never
// created here), and every record is taken under its record lock, whatever NetworkMode says.
//
// Every whole record in file order, each read under its lock, so that a record another node
// is writing at that moment is seen as it was before or after the write, never half of each.
std::vector<PlayerRecord> ReadAllPlayersLocked(Door& door);
// Sets the balance of every whole record to `amount`, record by record: each is re-read under
// its lock, changed and written before the lock goes, so a settlement that lands meanwhile
// applies its own change to the record as it then stands and none is lost. Records enrolled
// while this runs are reset too. Returns the number of records reset.
int ResetAllBalances(Door& door, float amount);

}  // namespace zendaro
