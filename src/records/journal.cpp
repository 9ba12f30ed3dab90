#include "records/journal.h"

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "formats/player_record.h"
#include "base/failure.h"
#include "records/bulletins.h"
#include "records/game_log.h"
#include "records/player_file.h"
#include "records/rankings.h"
#include "records/record_locks.h"

namespace zendaro {
namespace {

constexpr const char* kNewTail = ".new";
// Its writer locks the whole journal file (and all a journal could ever grow to).
constexpr uint64_t kWholeFile = uint64_t{1} << 40;
// A journal's temporary file this old whose writer is gone was left by a kill before its
// rename; nothing of it was applied.
constexpr double kLeftoverSeconds = 60.0;
// A starting door waits this long for a node that is settling at that moment.
constexpr double kStartLockWaitSeconds = 5.0;

std::string RandomSuffix() {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::random_device device;
  std::string s;
  for (int i = 0; i < 12; ++i) s.push_back(kDigits[device() % 16]);
  return s;
}

bool EndsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The game's change laid onto the record as it stands: its balance moves by what the game
// moved it; its other fields are the game's.
std::string ChangeApplied(const JournalRecord& r, std::string_view current) {
  PlayerRecord record = DecodePlayer(r.after);
  const float stored = DecodeBalance(current);
  record.balance = stored == r.startBalance ? r.endBalance : stored + (r.endBalance - r.startBalance);
  return EncodePlayer(record);
}

std::vector<std::string> JournalNames(Files& files) {
  std::vector<std::string> names;
  const auto listed = files.ListDirectory("");
  if (!listed) return names;
  for (const std::string& name : *listed)
    if (name.rfind(kJournalPrefix, 0) == 0) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

std::string FailureNote(const DoorFailure& failure) {
  return MeaningOfFailure(failure.code) + ", failure " + std::to_string(failure.code);
}

// Runs `step`; a failure it throws is swallowed and comes back.
template <typename Step>
std::optional<DoorFailure> Swallowed(Step&& step) {
  try {
    step();
  } catch (const DoorFailure& failure) {
    return failure;
  }
  return std::nullopt;
}

}  // namespace

Journals::Journals(Files& files, Clock& clock, JournalSetting setting)
    : files_(files), clock_(clock), setting_(std::move(setting)) {}

void Journals::Note(const std::string& line) {
  if (setting_.note) setting_.note(line);
}

bool Journals::LockWithin(File& file, uint64_t offset, uint64_t length, double waitSeconds) {
  return zendaro::LockWithin(clock_, setting_.stop, file, offset, length, waitSeconds);
}

bool Journals::Stopped() {
  return StopHasCome(setting_.stop);
}

// A journal this door can lock and that still has its name: its writer is gone.
std::unique_ptr<File> Journals::OpenOrphan(const std::string& name) {
  std::unique_ptr<File> file;
  Swallowed([&] {
    auto f = files_.Open(name, OpenMode::kReadWrite);
    // Its writer unlinks it before the lock goes, so one that is still named is left over.
    if (f->TryLock(0, kWholeFile) && f->Linked()) file = std::move(f);
  });
  return file;
}

void Journals::ApplyOrphan(File& players, const std::string& name, File& file) {
  const std::string bytes = file.ReadAt(0, static_cast<size_t>(file.Length()));
  const auto journal = DecodeJournal(bytes);
  if (!journal) {
    // Renamed into place only once whole and on the disk: one that does not read back was
    // damaged afterwards, and nothing can be told from it.
    Note(std::string("zendaro: ") + name +
         ": not a whole settlement journal; removed, nothing applied");
    files_.Remove(name);
    return;
  }
  if (journal->state == kJournalPending) Apply(&players, *journal, false, true);
  if (!journal->bulletinPath.empty()) {
    // The bulletins are a view of the player file, not money: one that cannot be written
    // now (a path gone from the configuration) is no reason to keep the journal for good.
    if (auto failure = Swallowed([&] {
          // A visit starting knows its web page as well (the SysOp's commands do not).
          PostTopTen(files_, clock_, LoadRankingTable(files_), journal->bulletinPath,
                     setting_.page);
        }))
      Note("zendaro: " + journal->bulletinPath + ": bulletins not written (" +
           FailureNote(*failure) + ")");
  }
  files_.Remove(name);
}

HeldJournal Journals::Write(const SettlementJournal& journal, HeldJournal* replacing) {
  HeldJournal held;
  held.path = replacing ? replacing->path : kJournalPrefix + RandomSuffix();
  const std::string temporary = held.path + kNewTail;
  held.file = files_.Open(temporary, OpenMode::kCreateNew);
  // Until the rename nothing is applied, so a journal torn by a kill or a failure here is
  // only ever a temporary file, which nobody applies.
  try {
    held.file->TryLock(0, kWholeFile);
    held.file->WriteAt(0, EncodeJournal(journal));
    held.file->Sync();
    files_.Rename(temporary, held.path);
    // What it replaced has no name now; its lock may go.
    if (replacing) replacing->file.reset();
  } catch (const DoorFailure&) {
    Swallowed([&] { files_.Remove(temporary); });
    throw;
  }
  files_.SyncDirectory("");
  return held;
}

void Journals::Apply(File* players, const SettlementJournal& journal, bool fresh,
                     bool takeLocks) {
  std::vector<JournalRecord> records = journal.records;
  // Always in the same order, so two nodes settling games of the same two players never each
  // hold one lock waiting for the other's.
  std::sort(records.begin(), records.end(),
            [](const JournalRecord& a, const JournalRecord& b) { return a.number < b.number; });
  bool wrote = false;
  if (!records.empty() && !players) throw DoorFailure(kBadFileNameOrNumber);
  for (const JournalRecord& r : records) {
    const uint64_t offset = PlayerRecordOffset(static_cast<int>(r.number));
    if (takeLocks &&
        !LockWithin(*players, offset, kPlayerRecordSize, kSettlementLockWaitSeconds))
      throw DoorFailure(kPermissionDenied, kPlayerFileName, "a record is locked elsewhere");
    const std::string current = players->ReadAt(offset, kPlayerRecordSize);
    if (current.size() != static_cast<size_t>(kPlayerRecordSize)) throw DoorFailure(kInputPastEnd);
    // A journal without the record's bytes from before was written by a door that never got
    // to the record: the change is still to be made, whatever the record holds now.
    if (r.before && current == r.after) continue;
    const std::string bytes = r.before && current == *r.before ? r.after : ChangeApplied(r, current);
    players->WriteAt(offset, bytes);
    wrote = true;
  }
  if (wrote) players->Sync();
  GameLog log(files_, clock_);
  if (fresh || !log.HoldsEntryAfter(journal.logLength, journal.logEntry))
    log.AppendEntry(journal.logEntry);
  if (takeLocks)
    for (const JournalRecord& r : records)
      players->Unlock(PlayerRecordOffset(static_cast<int>(r.number)), kPlayerRecordSize);
}

void Journals::MarkRecorded(HeldJournal& held) {
  // Not waited onto the disk: a mark lost to a power cut only has the next door find the
  // records and the entry in already, which it checks anyway.
  held.file->WriteAt(kJournalStateOffset, std::string(1, kJournalRecorded));
}

void Journals::Retire(HeldJournal& held) {
  // Removed before the lock goes (with the file's closing): a door that finds it unlocked and
  // still named knows its writer died.
  files_.Remove(held.path);
  held.file.reset();
}

void Journals::ApplyLeftHeld(File& players) {
  for (const std::string& name : JournalNames(files_)) {
    if (EndsWith(name, kNewTail)) {
      const auto age = files_.SecondsSinceWritten(name);
      if (!age || *age < kLeftoverSeconds) continue;
      if (auto file = OpenOrphan(name)) Swallowed([&] { files_.Remove(name); });
      continue;
    }
    auto file = OpenOrphan(name);
    if (!file) continue;
    if (auto failure = Swallowed([&] { ApplyOrphan(players, name, *file); }))
      Note(std::string("zendaro: ") + name + ": kept for the next door (" +
           FailureNote(*failure) + ")");
  }
}

void Journals::ApplyLeft() {
  if (JournalNames(files_).empty()) return;
  Swallowed([&] {
    auto players = OpenPlayerFile(files_);
    if (!LockWithin(*players, kSettleLockOffset, 1, kStartLockWaitSeconds)) return;
    ApplyLeftHeld(*players);
  });
}

}  // namespace zendaro
