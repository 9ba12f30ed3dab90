/*
 * Keeps time, keys and files in memory, so that a test decides when each arrives and can make file
 * operations fail on cue. Waiting and time share one clock: a wait that finds nothing ready moves
 * that clock on, to the next scripted arrival at the latest. Open files share their contents and
 * locks through the data they point at, not through the name, so removing, renaming or replacing a
 * file leaves open handles working on what they opened. The failing variant counts an operation
 * and may throw before it passes the call on, so an injected failure leaves the wrapped files
 * unchanged.
 */
#include "support/fakes.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <set>

#include "base/failure.h"
#include "env/line.h"
#include "os/errno_codes.h"

namespace zendaro::test {

void FakeClock::Set(int hour, int minute, int second, int millisecond) {
  now_.hour = hour;
  now_.minute = minute;
  now_.second = second;
  now_.millisecond = millisecond;
}

void FakeClock::NextDay() {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int y = now_.year;
  // Century years are leap years only when divisible by 400: 2000 has a 29 February, 1900 has not.
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  int inMonth = kDays[now_.month - 1] + (now_.month == 2 && leap ? 1 : 0);
  if (++now_.day <= inMonth) return;
  now_.day = 1;
  if (++now_.month <= 12) return;
  now_.month = 1;
  ++now_.year;
}

void FakeClock::WakeIn(double seconds) {
  if (seconds < 0) seconds = 0;
  // Rounds up to a whole millisecond, so the arrival is not early: 0.0015 s becomes 2 ms. The
  // small subtraction keeps floating-point noise from adding one, so 70.00000000000001 gives 70,
  // not 71.
  wakesMs_.push_back(movedMs_ + static_cast<int64_t>(std::ceil(seconds * 1000.0 - 1e-6)));
}

double FakeClock::UntilWake() {
  // An arrival at the present moment counts as past, so whatever is left lies at least 1 ms ahead
  // and a wait cut to it still moves the clock.
  std::erase_if(wakesMs_, [this](int64_t at) { return at <= movedMs_; });
  if (wakesMs_.empty()) return std::numeric_limits<double>::infinity();
  return static_cast<double>(*std::min_element(wakesMs_.begin(), wakesMs_.end()) - movedMs_) /
         1000.0;
}

void FakeClock::Advance(double seconds) {
  // Rounds to the nearest millisecond, which turns a result of UntilWake back into the exact
  // count, so the clock lands on the arrival. The total in movedMs_ is separate from the time of
  // day, so Set does not disturb pending arrivals.
  const int64_t step = static_cast<int64_t>(seconds * 1000.0 + 0.5);
  movedMs_ += step;
  int64_t ms = static_cast<int64_t>(SecondsSinceMidnight(now_) * 1000.0 + 0.5) + step;
  // Each full day taken off moves the date once: 23:59:59.500 plus 1 s is 86400500 ms, which
  // leaves 00:00:00.500 on the next day.
  while (ms >= 86400000) {
    ms -= 86400000;
    NextDay();
  }
  now_.hour = static_cast<int>(ms / 3600000);
  now_.minute = static_cast<int>(ms / 60000 % 60);
  now_.second = static_cast<int>(ms / 1000 % 60);
  now_.millisecond = static_cast<int>(ms % 1000);
}

std::string FakeKeyboard::ReadKey() {
  // The hook may queue a key, which this same call then returns; an empty string means there is
  // still none.
  if (keys.empty() && onIdle) onIdle();
  if (keys.empty()) return "";
  std::string k = keys.front();
  keys.pop_front();
  return k;
}

void FakeWaiter::WaitForInput(Line* line, Keyboard* keyboard, double seconds) {
  ++waits;
  if (line && line->BytesWaiting() > 0) return;
  // A line whose caller has gone polls readable (hung up), as a real one does: no time passes.
  if (line && !line->CarrierPresent()) return;
  // A key still queued ends the wait as a readable terminal would.
  auto* fake = dynamic_cast<FakeKeyboard*>(keyboard);
  // Runs only when the line had nothing to offer, and before the timeout is cut, so an arrival the
  // hook schedules with WakeIn already shortens this wait.
  if (fake && fake->keys.empty() && fake->onIdle) fake->onIdle();
  if (fake && !fake->keys.empty()) return;
  // With nothing scripted UntilWake is infinite and the full timeout stands; a 5 s wait with an
  // arrival 2 s ahead moves the clock by 2 s.
  seconds = std::min(seconds, clock_.UntilWake());
  if (seconds <= 0) return;
  waited += seconds;
  clock_.Advance(seconds);
}

// ---- FakeFiles ----

namespace {

// As the real files do, a failure names its file for the SysOp.
[[noreturn]] void FailWith(int err, const std::string& path = "") {
  if (path.empty()) throw DoorFailure(FailureCodeForFileErrno(err));
  throw DoorFailure(FailureCodeForFileErrno(err), path, ErrnoText(err));
}

// One open handle. Its address is the owner of its locks, so two handles on the same file compete
// even within one test.
class FakeFile : public File {
 public:
  FakeFile(FakeFiles& owner, std::string path, std::shared_ptr<FakeFiles::FileData> data,
           OpenMode mode)
      : owner_(owner), path_(std::move(path)), data_(std::move(data)), mode_(mode) {}
  // Closing gives up the locks this handle still holds; otherwise they would block other handles
  // for as long as the data lives.
  ~FakeFile() override {
    auto& locks = data_->locks;
    locks.erase(std::remove_if(locks.begin(), locks.end(),
                               [this](const FakeFiles::Lock& l) { return l.owner == this; }),
                locks.end());
  }

  std::string ReadAt(uint64_t offset, size_t size) override {
    if (mode_ == OpenMode::kAppend || mode_ == OpenMode::kReplace) FailWith(EBADF);
    const std::string& c = data_->contents;
    // Reading at or past the end gives an empty string, and a read across the end comes back
    // short: 10 bytes asked at offset 95 of 100 give 5.
    if (offset >= c.size()) return "";
    return c.substr(offset, size);
  }
  void WriteAt(uint64_t offset, std::string_view d) override {
    if (mode_ == OpenMode::kRead) FailWith(EBADF);
    if (mode_ == OpenMode::kAppend) return Append(d);
    std::string& c = data_->contents;
    // A write past the end fills the gap with zero bytes: 2 bytes at offset 10 of a 4-byte file
    // make it 12 long, with 4 to 9 zero.
    if (c.size() < offset + d.size()) c.resize(offset + d.size(), '\0');
    c.replace(offset, d.size(), d);
    owner_.log.push_back("write " + path_ + " " + std::to_string(offset) + " " +
                         std::to_string(d.size()));
  }
  void Append(std::string_view d) override {
    if (mode_ == OpenMode::kRead) FailWith(EBADF);
    data_->contents.append(d);
    owner_.log.push_back("append " + path_ + " " + std::to_string(d.size()));
  }
  uint64_t Length() override { return data_->contents.size(); }
  bool TryLock(uint64_t offset, uint64_t length) override {
    ++owner_.lockCalls;
    // Ranges are half open: a lock on 0 to 9 refuses another handle at offset 9 but not at 10. The
    // handle's own locks do not conflict. A refusal counts in lockCalls but leaves no log entry.
    for (const auto& l : data_->locks)
      if (l.owner != this && offset < l.offset + l.length && l.offset < offset + length)
        return false;
    data_->locks.push_back({this, offset, length});
    owner_.log.push_back("lock " + path_ + " " + std::to_string(offset) + " " +
                         std::to_string(length));
    return true;
  }
  void Unlock(uint64_t offset, uint64_t length) override {
    ++owner_.unlockCalls;
    auto& locks = data_->locks;
    // Only a lock with exactly this offset and length goes; part of a larger range cannot be
    // released. The log entry is written whether or not one matched.
    locks.erase(std::remove_if(locks.begin(), locks.end(),
                               [&](const FakeFiles::Lock& l) {
                                 return l.owner == this && l.offset == offset && l.length == length;
                               }),
                locks.end());
    owner_.log.push_back("unlock " + path_ + " " + std::to_string(offset) + " " +
                         std::to_string(length));
  }
  void Sync() override { owner_.log.push_back("sync " + path_); }
  bool Linked() override { return owner_.Named(data_); }

 private:
  FakeFiles& owner_;
  std::string path_;
  std::shared_ptr<FakeFiles::FileData> data_;
  OpenMode mode_;
};

}  // namespace

FakeFiles::FileData& FakeFiles::Data(const std::string& path) {
  auto& slot = data_[path];
  if (!slot) slot = std::make_shared<FileData>();
  slot->exists = true;
  return *slot;
}

std::unique_ptr<File> FakeFiles::Open(const std::string& path, OpenMode mode) {
  log.push_back("open " + path);
  if (path.empty()) FailWith(ENOENT);
  auto it = data_.find(path);
  // Must be settled before Data, which creates the entry; afterwards kCreateNew would find every
  // path taken.
  bool exists = it != data_.end() && it->second->exists;
  if (!exists && (mode == OpenMode::kRead || mode == OpenMode::kReadWrite)) FailWith(ENOENT, path);
  Data(path);
  auto data = data_[path];
  if (mode == OpenMode::kCreateNew && exists) FailWith(EEXIST, path);
  // Empties the shared data in place, so handles already open see the file emptied, unlike
  // ReplaceWhole, which gives the name new data.
  if (mode == OpenMode::kReplace) data->contents.clear();
  return std::make_unique<FakeFile>(*this, path, data, mode);
}

std::optional<std::vector<std::string>> FakeFiles::ListDirectory(const std::string& directory) {
  std::string prefix = directory.empty() ? "" : directory + "/";
  std::set<std::string> names;
  for (const auto& [path, data] : data_) {
    if (!data->exists || path.rfind(prefix, 0) != 0) continue;
    std::string rest = path.substr(prefix.size());
    size_t slash = rest.find('/');
    // Keeps the part up to the next slash, and the set merges repeats: listing "a" with "a/b/c"
    // and "a/b/d" gives "b" once.
    names.insert(rest.substr(0, slash));
  }
  if (names.empty()) return std::nullopt;
  return std::vector<std::string>(names.begin(), names.end());
}

void FakeFiles::ReplaceWhole(const std::string& path, std::string_view contents) {
  log.push_back("replace " + path);
  if (path.empty()) FailWith(ENOENT);
  // A new file takes the name: whoever still has the old one open keeps reading the old one.
  auto fresh = std::make_shared<FileData>();
  fresh->contents = std::string(contents);
  data_[path] = fresh;
}

void FakeFiles::Rename(const std::string& from, const std::string& to) {
  log.push_back("rename " + from + " " + to);
  auto it = data_.find(from);
  if (it == data_.end() || !it->second->exists) FailWith(ENOENT, from);
  auto data = it->second;
  // The old name goes before the new one is set, so renaming a file to its own name keeps it.
  data_.erase(it);
  data_[to] = data;
}

bool FakeFiles::Named(const std::shared_ptr<FileData>& data) const {
  for (const auto& [path, named] : data_)
    if (named == data && named->exists) return true;
  return false;
}

// ---- FaultyFiles ----

void FaultyFiles::Step(const std::string& path) {
  ++operations;
  // With failAt 3 the third operation fails, and with forGood every later one too. A match on
  // failPath fails whatever the count.
  bool fail = (!failPath.empty() && path == failPath) ||
              (failAt > 0 && (operations == failAt || (forGood && operations > failAt)));
  if (fail) {
    ++failures;
    failedPath = path;
    FailWith(failErrno);
  }
}

namespace {

// Reports each call to the owner under the path given at opening, even after a rename. Linked is
// passed on uncounted, so it neither fails nor shifts the numbering.
class FaultyFile : public File {
 public:
  FaultyFile(FaultyFiles& owner, std::string path, std::unique_ptr<File> inner)
      : owner_(owner), path_(std::move(path)), inner_(std::move(inner)) {}
  std::string ReadAt(uint64_t o, size_t n) override {
    owner_.Step(path_);
    return inner_->ReadAt(o, n);
  }
  void WriteAt(uint64_t o, std::string_view d) override {
    owner_.Step(path_);
    inner_->WriteAt(o, d);
  }
  void Append(std::string_view d) override {
    owner_.Step(path_);
    inner_->Append(d);
  }
  uint64_t Length() override {
    owner_.Step(path_);
    return inner_->Length();
  }
  bool TryLock(uint64_t o, uint64_t n) override {
    owner_.Step(path_);
    return inner_->TryLock(o, n);
  }
  void Unlock(uint64_t o, uint64_t n) override {
    owner_.Step(path_);
    inner_->Unlock(o, n);
  }
  void Sync() override {
    owner_.Step(path_);
    inner_->Sync();
  }
  bool Linked() override { return inner_->Linked(); }

 private:
  FaultyFiles& owner_;
  std::string path_;
  std::unique_ptr<File> inner_;
};

}  // namespace

std::unique_ptr<File> FaultyFiles::Open(const std::string& path, OpenMode mode) {
  Step(path);
  // The wrapped open can still fail by itself, for instance on a missing file; that does not count
  // in failures.
  return std::make_unique<FaultyFile>(*this, path, FilesWrapper::Open(path, mode));
}

}  // namespace zendaro::test
