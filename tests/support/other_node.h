#pragma once
// Another node on the same door directory, as the door under test meets it: a lock it holds on
// part of a shared file, what it writes there under that lock, and the moment it lets go.
//
//   test::OtherNode other(f.files, kPlayerFileName);
//   ASSERT_TRUE(other.Hold(36, 36));            // record 2, mid-settlement
//   clock.onPause = [&] { other.Write(36, settled); other.Release(); };
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "env/files.h"
#include "support/wrappers.h"

namespace zendaro::test {

class OtherNode {
 public:
  // The node's own open of `path` (read-write; the file must exist): its locks stand against
  // every other open of the file, the door's among them, as locks between processes do. What
  // it still holds goes when the object does.
  OtherNode(Files& files, const std::string& path)
      : file_(files.Open(path, OpenMode::kReadWrite)) {}

  // Takes the lock on `length` bytes from `offset`: false when someone else holds part of
  // them. Release() lets go of the range taken last.
  [[nodiscard]] bool Hold(uint64_t offset, uint64_t length) {
    offset_ = offset;
    length_ = length;
    return file_->TryLock(offset, length);
  }
  void Write(uint64_t offset, std::string_view bytes) { file_->WriteAt(offset, bytes); }
  void Release() { file_->Unlock(offset_, length_); }

 private:
  std::unique_ptr<File> file_;
  uint64_t offset_ = 0, length_ = 0;
};

// A clock that runs `onPause` after each of the door's pauses, which is where another node
// gets to act while the door waits for a lock.
class HookedClock : public ClockWrapper {
 public:
  explicit HookedClock(Clock& inner) : ClockWrapper(inner) {}
  void Pause(double seconds) override {
    ++pauses;
    ClockWrapper::Pause(seconds);
    if (onPause) onPause();
  }
  int pauses = 0;
  std::function<void()> onPause;
};

}  // namespace zendaro::test
