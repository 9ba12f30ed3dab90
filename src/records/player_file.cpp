#include "records/player_file.h"

#include <cstdint>
#include <memory>

#include "base/text.h"
#include "platform/failure.h"

namespace zendaro {
namespace {

constexpr int kPlayerFileLocation = 1;
// A lock that covers the end of the file and whatever is written past it.
constexpr uint64_t kToEndAndBeyond = uint64_t{1} << 40;
// Another node's write lasts a moment; wait this long for its lock before giving up.
constexpr double kLockWaitSeconds = 5.0;
constexpr double kLockPollSeconds = 0.1;

std::unique_ptr<File> OpenPlayerFile(Door& door) {
  return door.files().Open(kPlayerFileName, OpenMode::kReadWriteCreate);
}

uint64_t RecordOffset(int recordNumber) {
  return static_cast<uint64_t>(recordNumber - 1) * kPlayerRecordSize;
}

int WholeRecords(uint64_t length) {
  return static_cast<int>(length / kPlayerRecordSize);
}

// Takes a write lock, waiting a bounded time for another node to let go of it.
void LockWaiting(Door& door, File& file, uint64_t offset, uint64_t length) {
  const int polls = static_cast<int>(kLockWaitSeconds / kLockPollSeconds);
  for (int i = 0;; ++i) {
    if (file.TryLock(offset, length)) return;
    if (i >= polls) throw DoorFailure(kPermissionDenied);
    door.clock().Pause(kLockPollSeconds);
  }
}

// Holds a lock (NetworkMode only) for the life of one write.
class WriteLock {
 public:
  WriteLock(Door& door, File& file, uint64_t offset, uint64_t length)
      : file_(file), offset_(offset), length_(length), held_(door.session.NetworkMode) {
    if (held_) LockWaiting(door, file, offset, length);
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

PlayerRecord ReadRecord(File& file, int recordNumber) {
  return DecodePlayer(file.ReadAt(RecordOffset(recordNumber), kPlayerRecordSize));
}

bool NameMatches(const std::string& stored, const std::string& callerName) {
  return RemoveSpaces(stored) == RemoveSpaces(FitField(callerName, kPlayerNameWidth));
}

}  // namespace

int WholePlayerCount(Door& door) {
  Section guard(door, kPlayerFileLocation);
  auto file = OpenPlayerFile(door);
  return WholeRecords(file->Length());
}

std::optional<FoundPlayer> FindCaller(Door& door) {
  Section guard(door, kPlayerFileLocation);
  auto file = OpenPlayerFile(door);
  const int count = WholeRecords(file->Length());
  for (int n = 1; n <= count; ++n) {
    PlayerRecord record = ReadRecord(*file, n);
    if (NameMatches(record.firstName, door.session.CallerFirstName) &&
        NameMatches(record.lastName, door.session.CallerLastName))
      return FoundPlayer{n, record};
  }
  return std::nullopt;
}

int AppendPlayer(Door& door, const PlayerRecord& record) {
  Section guard(door, kPlayerFileLocation);
  auto file = OpenPlayerFile(door);
  // The number comes from the length as it stands while the end of the file is locked, so a
  // node enrolling at the same moment sees this record and takes the next number. A torn
  // last record is overwritten from its start: the file is whole again.
  const uint64_t boundary = RecordOffset(WholeRecords(file->Length()) + 1);
  WriteLock lock(door, *file, boundary, kToEndAndBeyond);
  const int number = WholeRecords(file->Length()) + 1;
  file->WriteAt(RecordOffset(number), EncodePlayer(record));
  lock.Release();
  return number;
}

PlayerRecord ReadPlayer(Door& door, int recordNumber) {
  Section guard(door, kPlayerFileLocation);
  auto file = OpenPlayerFile(door);
  return ReadRecord(*file, recordNumber);
}

std::vector<PlayerRecord> ReadAllPlayers(Door& door) {
  Section guard(door, kPlayerFileLocation);
  auto file = OpenPlayerFile(door);
  const int count = WholeRecords(file->Length());
  const std::string bytes = file->ReadAt(0, static_cast<size_t>(count) * kPlayerRecordSize);
  std::vector<PlayerRecord> players;
  players.reserve(count);
  for (int n = 0; n < count; ++n)
    players.push_back(
        DecodePlayer(bytes.substr(static_cast<size_t>(n) * kPlayerRecordSize, kPlayerRecordSize)));
  return players;
}

void WritePlayer(Door& door, int recordNumber, const PlayerRecord& record) {
  Section guard(door, kPlayerFileLocation);
  auto file = OpenPlayerFile(door);
  WriteLock lock(door, *file, RecordOffset(recordNumber), kPlayerRecordSize);
  file->WriteAt(RecordOffset(recordNumber), EncodePlayer(record));
  lock.Release();
}

PlayerRecord UpdatePlayer(Door& door, int recordNumber,
                          const std::function<void(PlayerRecord&)>& change) {
  Section guard(door, kPlayerFileLocation);
  auto file = OpenPlayerFile(door);
  WriteLock lock(door, *file, RecordOffset(recordNumber), kPlayerRecordSize);
  PlayerRecord record = ReadRecord(*file, recordNumber);
  change(record);
  file->WriteAt(RecordOffset(recordNumber), EncodePlayer(record));
  lock.Release();
  return record;
}

}  // namespace zendaro
