#include "records/player_file.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "base/text.h"
#include "base/failure.h"

namespace zendaro {
namespace {

// A lock that covers the end of the file and whatever is written past it.
constexpr uint64_t kToEndAndBeyond = uint64_t{1} << 40;
// Records per read of a walk through the file: about half a megabyte at a time.
constexpr int kScanChunkRecords = 16384;

uint64_t RecordOffset(int recordNumber) {
  return static_cast<uint64_t>(recordNumber - 1) * kPlayerRecordSize;
}

int WholeRecords(uint64_t length) {
  return static_cast<int>(length / kPlayerRecordSize);
}

// A record that comes back short was cut off by someone else since its number was known
// (the file shrank under the visit): it is no player, and zeros must never stand in for it.
PlayerRecord ReadRecord(File& file, int recordNumber) {
  const std::string bytes = file.ReadAt(RecordOffset(recordNumber), kPlayerRecordSize);
  if (bytes.size() != static_cast<size_t>(kPlayerRecordSize)) throw DoorFailure(kInputPastEnd);
  return DecodePlayer(bytes);
}

// Only the enrolment append adds to the file: a rewrite past the end would leave a hole of
// zeros in front of it that later reads take for players.
void RequireWholeRecord(File& file, int recordNumber) {
  if (RecordOffset(recordNumber) + kPlayerRecordSize > file.Length())
    throw DoorFailure(kInputPastEnd);
}

// The name a stored field must spell, spaces aside and without regard to case (hosts differ
// in how they case names, and a record stored from one host's "Ann" is the same player as
// another host's "ANN"): the caller's name cut to the field's width.
std::string NameKey(const std::string& name) {
  return UpperCase(RemoveSpaces(FitField(name, kPlayerNameWidth)));
}

// The stored field spells `key` once its spaces are gone; nothing is built per record.
bool FieldMatches(std::string_view field, std::string_view key) {
  size_t k = 0;
  for (char c : field) {
    if (c == ' ') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (k == key.size() || key[k] != c) return false;
    ++k;
  }
  return k == key.size();
}

std::optional<FoundPlayer> FindByName(File& file, const std::string& first,
                                      const std::string& last) {
  const std::string firstKey = NameKey(first), lastKey = NameKey(last);
  std::optional<FoundPlayer> found;
  ScanPlayers(file, [&](int n, std::string_view bytes) {
    if (!FieldMatches(bytes.substr(0, kPlayerNameWidth), firstKey) ||
        !FieldMatches(bytes.substr(kPlayerNameWidth, kPlayerNameWidth), lastKey))
      return true;
    found = FoundPlayer{n, DecodePlayer(bytes)};
    return false;
  });
  return found;
}

// The SysOp's commands find the file, never make it.
std::unique_ptr<File> OpenExisting(Files& files) {
  return files.Open(kPlayerFileName, OpenMode::kReadWrite);
}

}  // namespace

// Holds a lock (when the policy locks) for the life of one write; `file` must remain open
// while the lock is held.
class PlayerFile::WriteLock {
 public:
  WriteLock(PlayerFile& players, File& file, uint64_t offset, uint64_t length)
      : file_(file), offset_(offset), length_(length), held_(players.policy_.network) {
    if (!held_) return;
    const LockPolicy& policy = players.policy_;
    if (LockWithin(players.clock_, policy.stop, file, offset, length, policy.waitSeconds)) return;
    // A wait given up under a host's stop (its grace ran out) ends a visit the way a stop
    // does: nothing was written, and nothing failed.
    if (policy.onGiveUp) policy.onGiveUp();
    throw DoorFailure(kPermissionDenied, kPlayerFileName, "a record is locked elsewhere");
  }
  // Unlocks on the way out of an ordinary write; a failed write unwinds past it and the
  // closing of the file drops the lock.
  void Release() {
    if (held_) file_.Unlock(offset_, length_);
    held_ = false;
  }

 private:
  File& file_;
  uint64_t offset_, length_;
  bool held_;
};

PlayerFile::PlayerFile(Files& files, Clock& clock, LockPolicy policy)
    : files_(files), clock_(clock), policy_(std::move(policy)) {}

std::unique_ptr<File> OpenPlayerFile(Files& files) {
  return files.Open(kPlayerFileName, OpenMode::kReadWriteCreate);
}

int ScanPlayers(File& file, const std::function<bool(int, std::string_view)>& visit) {
  const int count = WholeRecords(file.Length());
  int n = 0;
  while (n < count) {
    const int take = std::min(count - n, kScanChunkRecords);
    const size_t size = static_cast<size_t>(take) * kPlayerRecordSize;
    const std::string chunk = file.ReadAt(RecordOffset(n + 1), size);
    if (chunk.size() != size) throw DoorFailure(kInputPastEnd);
    const std::string_view bytes(chunk);
    for (int i = 0; i < take; ++i) {
      ++n;
      if (!visit(n, bytes.substr(static_cast<size_t>(i) * kPlayerRecordSize, kPlayerRecordSize)))
        return count;
    }
  }
  return count;
}

uint64_t PlayerRecordOffset(int recordNumber) {
  return RecordOffset(recordNumber);
}

int PlayerFile::WholeCount() {
  auto file = OpenPlayerFile(files_);
  return WholeRecords(file->Length());
}

std::optional<FoundPlayer> PlayerFile::Find(const std::string& first, const std::string& last) {
  auto file = OpenPlayerFile(files_);
  return FindByName(*file, first, last);
}

FoundPlayer PlayerFile::Append(const PlayerRecord& record) {
  auto file = OpenPlayerFile(files_);
  // The number comes from the length as it stands while the end of the file is locked, so a
  // node enrolling at the same moment sees this record and takes the next number. A torn
  // last record is overwritten from its start: the file is whole again.
  const uint64_t boundary = RecordOffset(WholeRecords(file->Length()) + 1);
  WriteLock lock(*this, *file, boundary, kToEndAndBeyond);
  // The same caller may be enrolling on another node at this very moment: whoever got the
  // lock first wrote the record, and the others take it as theirs.
  if (auto found = FindByName(*file, record.firstName, record.lastName)) {
    lock.Release();
    return *found;
  }
  const int number = WholeRecords(file->Length()) + 1;
  file->WriteAt(RecordOffset(number), EncodePlayer(record));
  // The new player is on the disk before the visit goes on to play with the record.
  file->Sync();
  lock.Release();
  return FoundPlayer{number, DecodePlayer(EncodePlayer(record))};
}

PlayerRecord PlayerFile::Read(int recordNumber) {
  auto file = OpenPlayerFile(files_);
  return ReadRecord(*file, recordNumber);
}

void PlayerFile::Write(int recordNumber, const PlayerRecord& record) {
  auto file = OpenPlayerFile(files_);
  WriteLock lock(*this, *file, RecordOffset(recordNumber), kPlayerRecordSize);
  RequireWholeRecord(*file, recordNumber);
  file->WriteAt(RecordOffset(recordNumber), EncodePlayer(record));
  lock.Release();
}

// The record re-read under its lock, changed and written back in one positioned write.
PlayerRecord PlayerFile::UpdateIn(File& file, int recordNumber,
                                  const std::function<void(PlayerRecord&)>& change) {
  WriteLock lock(*this, file, RecordOffset(recordNumber), kPlayerRecordSize);
  PlayerRecord record = ReadRecord(file, recordNumber);
  change(record);
  file.WriteAt(RecordOffset(recordNumber), EncodePlayer(record));
  lock.Release();
  return record;
}

PlayerRecord PlayerFile::Update(int recordNumber,
                                const std::function<void(PlayerRecord&)>& change) {
  auto file = OpenPlayerFile(files_);
  return UpdateIn(*file, recordNumber, change);
}

std::vector<PlayerRecord> PlayerFile::ReadAll() {
  auto file = OpenExisting(files_);
  std::vector<PlayerRecord> players;
  const int count = WholeRecords(file->Length());
  for (int n = 1; n <= count; ++n) {
    WriteLock lock(*this, *file, RecordOffset(n), kPlayerRecordSize);
    players.push_back(ReadRecord(*file, n));
    lock.Release();
  }
  return players;
}

int PlayerFile::ResetAllBalances(float amount) {
  auto file = OpenExisting(files_);
  int n = 0;
  // The count is taken again after every record, so one enrolled meanwhile is reached too.
  while (n < WholeRecords(file->Length()))
    UpdateIn(*file, ++n, [amount](PlayerRecord& r) { r.balance = amount; });
  return n;
}

}  // namespace zendaro
