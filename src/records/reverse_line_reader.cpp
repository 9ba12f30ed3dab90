#include "records/reverse_line_reader.h"

#include <algorithm>
#include <cstring>

#include "base/failure.h"
#include "env/files.h"

namespace zendaro {

namespace {

bool IsTerminator(char c) {
  return c == '\r' || c == '\n';
}

}  // namespace

ReverseLineReader::ReverseLineReader(File& file, size_t chunk, size_t longest)
    : file_(file),
      chunk_(std::max<size_t>(chunk, 1)),
      longest_(std::max<size_t>(longest, 1)),
      store_(new char[chunk_ + longest_]) {
  const uint64_t length = file_.Length();
  pending_ = length > 0;
  end_ = length;
  // The file's last terminator ends its last line; no empty line stands after it.
  const std::string tail = file_.ReadAt(length >= 2 ? length - 2 : 0, 2);
  if (!tail.empty() && IsTerminator(tail.back())) {
    --end_;
    if (tail.back() == '\n' && tail.size() == 2 && tail.front() == '\r') --end_;
  }
  lo_ = end_;
}

int64_t ReverseLineReader::FindTerminator(uint64_t below) const {
  below = std::min(below, lo_ + size_);
  for (uint64_t at = below; at > lo_; --at)
    if (IsTerminator(store_[at - 1 - lo_])) return static_cast<int64_t>(at - 1);
  return -1;
}

void ReverseLineReader::StepOver(uint64_t at, char terminator, bool crBefore) {
  end_ = terminator == '\n' && crBefore ? at - 1 : at;
}

void ReverseLineReader::Extend() {
  const size_t keep = static_cast<size_t>(end_ - lo_);
  const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk_, lo_));
  std::memmove(store_.get() + n, store_.get(), keep);
  lo_ -= n;
  size_ = n + keep;
  // A log trimmed under the reader: what it was about to read is gone.
  if (file_.ReadInto(lo_, store_.get(), n) != n) throw DoorFailure(kInputPastEnd);
}

std::string_view ReverseLineReader::LongLine() {
  // Its start lies below the window: the chunks below are looked through, not kept.
  int64_t at = -1;
  while (at < 0 && lo_ > 0) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk_, lo_));
    const uint64_t below = lo_;
    lo_ -= n;
    size_ = n;
    if (file_.ReadInto(lo_, store_.get(), n) != n) throw DoorFailure(kInputPastEnd);
    at = FindTerminator(below);
  }
  const uint64_t start = at < 0 ? 0 : static_cast<uint64_t>(at) + 1;
  char terminator = 0;
  bool crBefore = false;
  if (at >= 0) {
    const uint64_t a = static_cast<uint64_t>(at);
    terminator = store_[a - lo_];
    crBefore = a > lo_ ? store_[a - 1 - lo_] == '\r' : a > 0 && file_.ReadAt(a - 1, 1) == "\r";
  }
  const size_t head = file_.ReadInto(start, store_.get(), longest_);
  if (head != longest_) throw DoorFailure(kInputPastEnd);
  if (at < 0) {
    pending_ = false;
  } else {
    StepOver(static_cast<uint64_t>(at), terminator, crBefore);
  }
  // The head now fills the store; the window starts again, empty, below it.
  lo_ = end_;
  size_ = 0;
  return std::string_view(store_.get(), longest_);
}

bool ReverseLineReader::Previous(std::string_view* line) {
  if (!pending_) return false;
  // The last line's CR LF may have begun just below the window.
  if (end_ < lo_) {
    lo_ = end_;
    size_ = 0;
  }
  uint64_t scanTop = end_;
  for (;;) {
    const int64_t found = FindTerminator(scanTop);
    if (found >= 0) {
      const uint64_t at = static_cast<uint64_t>(found);
      const char terminator = store_[at - lo_];
      *line = std::string_view(store_.get() + (at + 1 - lo_), static_cast<size_t>(end_ - at - 1))
                  .substr(0, longest_);
      // A CR just below the window is looked at alone rather than reading a chunk for it.
      const bool crBefore =
          terminator == '\n' && at > 0 &&
          (at > lo_ ? store_[at - 1 - lo_] == '\r' : file_.ReadAt(at - 1, 1) == "\r");
      StepOver(at, terminator, crBefore);
      return true;
    }
    if (lo_ == 0) {
      *line = std::string_view(store_.get(), static_cast<size_t>(end_)).substr(0, longest_);
      pending_ = false;
      return true;
    }
    if (end_ - lo_ >= longest_) {
      *line = LongLine();
      return true;
    }
    scanTop = lo_;
    Extend();
  }
}

}  // namespace zendaro
