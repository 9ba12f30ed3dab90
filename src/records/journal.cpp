#include "records/journal.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "base/locations.h"
#include "env/files.h"
#include "formats/player_record.h"
#include "records/game_log.h"
#include "records/player_file.h"
#include "records/rankings.h"
#include "records/scores_page.h"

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

// Whether the log holds `entry` after `from`: read from there (the tail the game's entry can
// be in), so that another node's entries appended since do not hide it.
bool LogHoldsEntry(Door& door, uint64_t from, const std::string& entry) {
  bool holds = false;
  CatchFailure(
      door,
      [&] {
        auto log = door.files().Open(kGameLogName, OpenMode::kRead);
        const uint64_t length = log->Length();
        const uint64_t start = std::min(from, length);
        const std::string tail = log->ReadAt(start, static_cast<size_t>(length - start));
        holds = tail.find(entry) != std::string::npos;
      },
      [](const DoorFailure& f) { return f.code == kFileNotFound; });
  return holds;
}

std::vector<std::string> JournalNames(Door& door) {
  std::vector<std::string> names;
  const auto listed = door.files().ListDirectory("");
  if (!listed) return names;
  for (const std::string& name : *listed)
    if (name.rfind(kJournalPrefix, 0) == 0) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

// A journal this door can lock and that still has its name: its writer is gone.
std::unique_ptr<File> OpenOrphan(Door& door, const std::string& name) {
  std::unique_ptr<File> file;
  CatchFailure(door, [&] {
    auto f = door.files().Open(name, OpenMode::kReadWrite);
    // Its writer unlinks it before the lock goes, so one that is still named is left over.
    if (f->TryLock(0, kWholeFile) && f->Linked()) file = std::move(f);
  });
  return file;
}

void ApplyOrphan(Door& door, File& players, const std::string& name, File& file) {
  const std::string bytes = file.ReadAt(0, static_cast<size_t>(file.Length()));
  const auto journal = DecodeJournal(bytes);
  if (!journal) {
    // Renamed into place only once whole and on the disk: one that does not read back was
    // damaged afterwards, and nothing can be told from it.
    NoteOnStandardError(door, std::string("zendaro: ") + name +
                                  ": not a whole settlement journal; removed, nothing applied");
    door.files().Remove(name);
    return;
  }
  if (journal->state == kJournalPending) ApplyJournal(door, &players, *journal, false, true);
  if (!journal->bulletinPath.empty()) {
    // The bulletins are a view of the player file, not money: one that cannot be written
    // now (a path gone from the configuration) is no reason to keep the journal for good.
    if (door.session.DoorName.empty()) door.session.DoorName = kDoorName;
    if (auto failure = CatchFailure(door, [&] {
          const RankingTable table = LoadRankingTable(door);
          WriteBulletinsTo(door, table, journal->bulletinPath);
          // A visit starting knows its web page as well (the SysOp's commands do not).
          if (ScoresPageConfigured(door)) WriteScoresPage(door, table);
        }))
      NoteOnStandardError(door, "zendaro: " + journal->bulletinPath + ": bulletins not written (" +
                                    MeaningOfFailure(failure->code) + ", failure " +
                                    std::to_string(failure->code) + ")");
  }
  door.files().Remove(name);
}

}  // namespace

HeldJournal WriteJournal(Door& door, const SettlementJournal& journal, HeldJournal* replacing) {
  HeldJournal held;
  held.path = replacing ? replacing->path : kJournalPrefix + RandomSuffix();
  const std::string temporary = held.path + kNewTail;
  held.file = door.files().Open(temporary, OpenMode::kCreateNew);
  // Until the rename nothing is applied, so a journal torn by a kill or a failure here is
  // only ever a temporary file, which nobody applies.
  CatchFailure(
      door,
      [&] {
        held.file->TryLock(0, kWholeFile);
        held.file->WriteAt(0, EncodeJournal(journal));
        held.file->Sync();
        door.files().Rename(temporary, held.path);
        // What it replaced has no name now; its lock may go.
        if (replacing) replacing->file.reset();
      },
      [&](const DoorFailure&) {
        CatchFailure(door, [&] { door.files().Remove(temporary); });
        return false;
      });
  door.files().SyncDirectory("");
  return held;
}

void ApplyJournal(Door& door, File* players, const SettlementJournal& journal, bool fresh,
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
        !LockWithin(door, *players, offset, kPlayerRecordSize, SettlementLockWaitSeconds()))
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
  if (fresh || !LogHoldsEntry(door, journal.logLength, journal.logEntry)) {
    auto log = door.files().Open(kGameLogName, OpenMode::kAppend);
    log->Append(journal.logEntry);
    log->Sync();
  }
  if (takeLocks)
    for (const JournalRecord& r : records)
      players->Unlock(PlayerRecordOffset(static_cast<int>(r.number)), kPlayerRecordSize);
}

void MarkRecorded(Door&, HeldJournal& held) {
  // Not waited onto the disk: a mark lost to a power cut only has the next door find the
  // records and the entry in already, which it checks anyway.
  held.file->WriteAt(kJournalStateOffset, std::string(1, kJournalRecorded));
}

void RetireJournal(Door& door, HeldJournal& held) {
  // Removed before the lock goes (with the file's closing): a door that finds it unlocked and
  // still named knows its writer died.
  door.files().Remove(held.path);
  held.file.reset();
}

void ApplyLeftJournalsHeld(Door& door, File& players) {
  for (const std::string& name : JournalNames(door)) {
    if (EndsWith(name, kNewTail)) {
      const auto age = door.files().SecondsSinceWritten(name);
      if (!age || *age < kLeftoverSeconds) continue;
      if (auto file = OpenOrphan(door, name)) CatchFailure(door, [&] { door.files().Remove(name); });
      continue;
    }
    auto file = OpenOrphan(door, name);
    if (!file) continue;
    if (auto failure = CatchFailure(door, [&] { ApplyOrphan(door, players, name, *file); }))
      NoteOnStandardError(door, std::string("zendaro: ") + name + ": kept for the next door (" +
                                    MeaningOfFailure(failure->code) + ", failure " +
                                    std::to_string(failure->code) + ")");
  }
}

void ApplyLeftJournals(Door& door) {
  Section guard(door, location::kVisit);
  if (JournalNames(door).empty()) return;
  CatchFailure(door, [&] {
    auto players = OpenPlayerFile(door);
    if (!LockWithin(door, *players, kSettleLockOffset, 1, kStartLockWaitSeconds)) return;
    ApplyLeftJournalsHeld(door, *players);
  });
}

void WriteDueBulletins(Door& door) {
  if (!door.pendingJournal) return;
  if (auto failure = CatchFailure(door, [&] { WriteBulletins(door, LoadRankingTable(door)); })) {
    NoteOnStandardError(door, "zendaro: " + door.session.BulletinPath + ": bulletins not written (" +
                                  MeaningOfFailure(failure->code) + ", failure " +
                                  std::to_string(failure->code) + "); the next door writes them");
  }
}

void FinishPendingJournal(Door& door) {
  if (!door.pendingJournal) return;
  HeldJournal held{door.pendingJournalPath, std::move(door.pendingJournal)};
  RetireJournal(door, held);
}

}  // namespace zendaro
