#pragma once
// Fakes of the platform for tests: deterministic, in memory, inspectable.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "env/clock.h"
#include "env/files.h"
#include "env/keyboard.h"
#include "env/local_console.h"
#include "env/shell.h"
#include "env/stop_signals.h"
#include "env/waiter.h"
#include "support/fake_line.h"
#include "support/wrappers.h"

namespace zendaro::test {

// A clock that moves only when told (or when the door pauses or waits).
class FakeClock : public Clock {
 public:
  FakeClock() { Set(14, 30, 0); }
  TimeOfDay Now() override { return now_; }
  void Pause(double seconds) override {
    paused += seconds;
    Advance(seconds);
  }
  void Set(int hour, int minute, int second, int millisecond = 0);
  void SetDate(int month, int day, int year) {
    now_.month = month;
    now_.day = day;
    now_.year = year;
  }
  // Moves forward, wrapping at midnight onto the next calendar day.
  void Advance(double seconds);
  double paused = 0;

  // Something scripted arrives `seconds` from now (a caller's byte, a key): a fake wait that
  // would sleep past that moment ends there instead, as a real one ends when the byte comes.
  void WakeIn(double seconds);
  // Seconds until the earliest such moment still ahead; infinity when there is none.
  double UntilWake();

 private:
  void NextDay();
  TimeOfDay now_;
  int64_t movedMs_ = 0;  // all the clock has moved by, in whole milliseconds as it keeps time
  std::vector<int64_t> wakesMs_;
};

// The caller's line in memory. `onIdle` runs when the door finds no byte waiting, which is
// where a scripted caller gets to answer.

// Keys queued by the test; `onIdle` runs when the door finds none.
class FakeKeyboard : public Keyboard {
 public:
  std::string ReadKey() override;
  int PollFd() const override { return -1; }
  void Beep() override { ++beeps; }
  void Press(const std::string& key) { keys.push_back(key); }
  void PressText(std::string_view text) {
    for (char c : text) keys.emplace_back(1, c);
  }
  std::deque<std::string> keys;
  int beeps = 0;
  std::function<void()> onIdle;
};

// Instead of blocking, moves the fake clock on by the wait's whole timeout, or up to the next
// scripted arrival (FakeClock::WakeIn) when that comes first, when nothing is waiting: no
// byte on the line, no key queued on a fake keyboard, no hang-up of the line. `waits` counts
// the wake-ups.
class FakeWaiter : public Waiter {
 public:
  explicit FakeWaiter(FakeClock& clock) : clock_(clock) {}
  void WaitForInput(Line* line, Keyboard* keyboard, double seconds) override;
  uint64_t waits = 0;
  double waited = 0;

 private:
  FakeClock& clock_;
};

// A host's stop signal, arriving when told (`requested`) or the first time `arrives` says so
// when the door looks.
class FakeStopSignals : public StopSignals {
 public:
  bool Requested() override {
    ++looks;
    if (!requested && arrives && arrives()) requested = true;
    return requested;
  }
  int PollFd() const override { return -1; }
  bool requested = false;
  std::function<bool()> arrives;
  int looks = 0;
};

// A terminal view that counts what it is asked to do; it takes the terminal when `startable`.
class CountingConsole : public LocalConsole {
 public:
  bool Start() override {
    ++starts;
    return startable;
  }
  bool startable = true;  // false: there is no terminal to take
  void Present() override { ++presents; }
  void Suspend() override { ++suspends; }
  void Resume() override { ++resumes; }
  void Stop() override { ++stops; }
  int starts = 0, presents = 0, suspends = 0, resumes = 0, stops = 0;
};

class FakeShell : public Shell {
 public:
  explicit FakeShell(FakeClock& clock) : clock_(clock) {}
  void RunInteractive(const std::string& interpreter) override {
    runs.push_back(interpreter);
    clock_.Advance(secondsPerRun);
  }
  std::vector<std::string> runs;
  double secondsPerRun = 0;

 private:
  FakeClock& clock_;
};

// Files in memory, with open-file-description lock semantics between open files.
class FakeFiles : public Files {
 public:
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override;
  // A directory is any path that some file's path starts with, followed by '/'; "" holds
  // the files named without one.
  std::optional<std::vector<std::string>> ListDirectory(const std::string& directory) override;
  void ReplaceWhole(const std::string& path, std::string_view contents) override;
  void Put(const std::string& path, std::string contents) {
    Data(path).contents = std::move(contents);
  }
  bool Has(const std::string& path) const { return data_.count(path) && data_.at(path)->exists; }
  std::string Get(const std::string& path) const {
    return Has(path) ? data_.at(path)->contents : std::string();
  }
  void Rename(const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) override {
    log.push_back("remove " + path);
    data_.erase(path);
  }
  void SyncDirectory(const std::string& directory) override {
    log.push_back("sync directory " + directory);
  }
  // Every file was written just now unless a test said otherwise.
  std::optional<double> SecondsSinceWritten(const std::string& path) override {
    if (!Has(path)) return std::nullopt;
    auto it = ages.find(path);
    return it == ages.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> ages;
  std::optional<std::string> WritableByOthers(const std::string& directory) override {
    auto it = openDirectories.find(directory);
    if (it == openDirectories.end()) return std::nullopt;
    return it->second;
  }
  std::map<std::string, std::string> openDirectories;  // directory -> why it is open

  int lockCalls = 0;
  int unlockCalls = 0;
  std::vector<std::string> log;  // "open PATH", "lock PATH off len", "unlock ...", "write ..."

  struct Lock {
    const void* owner;
    uint64_t offset, length;
  };
  struct FileData {
    std::string contents;
    bool exists = true;
    std::vector<Lock> locks;
  };
  FileData& Data(const std::string& path);
  // Whether some name holds `data` (it was not removed, nor replaced by another file).
  bool Named(const std::shared_ptr<FileData>& data) const;

 private:
  std::map<std::string, std::shared_ptr<FileData>> data_;
};

// Wraps Files: fails the Nth operation (1-based, counting opens, reads, writes, appends,
// lengths, locks and unlocks) with `failErrno`, once or for good; or every operation on one
// path. `operations` counts what went through, so a test can sweep N.
// Listing a directory never fails: a directory that cannot be listed is no failure of the
// door's.
class FaultyFiles : public FilesWrapper {
 public:
  explicit FaultyFiles(Files& inner) : FilesWrapper(inner) {}
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override;
  void ReplaceWhole(const std::string& path, std::string_view contents) override {
    Step(path);
    FilesWrapper::ReplaceWhole(path, contents);
  }
  void Rename(const std::string& from, const std::string& to) override {
    Step(to);
    FilesWrapper::Rename(from, to);
  }
  void Remove(const std::string& path) override {
    Step(path);
    FilesWrapper::Remove(path);
  }
  void SyncDirectory(const std::string& directory) override {
    Step(directory);
    FilesWrapper::SyncDirectory(directory);
  }

  int failAt = 0;  // 0: never
  bool forGood = false;
  int failErrno = 28;    // ENOSPC
  std::string failPath;  // when set, every operation on this path fails
  int operations = 0;
  int failures = 0;
  std::string failedPath;  // the path of the last operation that failed

  void Step(const std::string& path);  // throws when this operation is to fail

 private:
};

}  // namespace zendaro::test
