#pragma once
// The lines of a text file from its last line back to its first, read from the end a chunk
// at a time: what the newest entries of a long log cost does not grow with the log.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "env/files.h"

namespace zendaro {

// Lines end at CR LF, CR or LF, as SplitLines splits them: the lines come back in exactly
// the reverse of SplitLines' order, without their ends. Memory stays at one chunk and
// `longest` bytes whatever the file holds; a line longer than `longest` comes back as its
// first `longest` bytes (the rest of it is passed over without being kept). Read failures
// are thrown as the file throws them.
class ReverseLineReader {
 public:
  static constexpr size_t kChunk = 64 * 1024;
  static constexpr size_t kLongest = 64 * 1024;
  // `file` must remain live (and open) while the reader is. `chunk` and `longest` are at
  // least 1.
  explicit ReverseLineReader(File& file, size_t chunk = kChunk, size_t longest = kLongest);
  // The line before the one returned last (the file's last line first), valid until the
  // next call; false once the first line has been returned.
  bool Previous(std::string_view* line);

 private:
  // Reads up to a chunk before the window into it, keeping the window's bytes below end_.
  void Extend();
  // The terminator nearest below `below` (a file offset) in the window, or -1.
  int64_t FindTerminator(uint64_t below) const;
  // Moves end_ down past the terminator at `at` (both bytes of a CR LF).
  void StepOver(uint64_t at, char terminator, bool crBefore);
  // A line ending at end_ that began before the window and is longer than longest_.
  std::string_view LongLine();

  File& file_;
  size_t chunk_;
  size_t longest_;
  bool pending_ = false;  // a line ends at end_ that has not been returned
  uint64_t end_ = 0;      // where the next line to return ends (before its terminator)
  // The window: the file's bytes [lo_, lo_ + size_) in store_.
  std::unique_ptr<char[]> store_;
  uint64_t lo_ = 0;
  size_t size_ = 0;
  std::string long_;  // the kept head of a line longer than the window may hold
};

}  // namespace zendaro
