#pragma once
// Reading a text file a line at a time, fast, in memory of one chunk.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "env/files.h"

namespace zendaro {

// The lines of a text file in order, as SplitLines would give them, read a chunk at a time:
// memory stays at one chunk and the longest line, whatever the file's size. Read failures
// are thrown as the file throws them.
class LineReader {
 public:
  static constexpr size_t kChunk = 256 * 1024;
  // `file` must remain live (and open) while the reader is.
  explicit LineReader(File& file, size_t chunk = kChunk);
  // The next line without its end, valid until the next call; false after the last line.
  bool Next(std::string_view* line);
  // The next line holding the byte `c`, passing over the lines before it without looking at
  // each; false when no line further on holds it.
  bool NextHolding(char c, std::string_view* line);
  // The next line holding the byte `c` whose head (its first `headSize` bytes, or the whole
  // line when it is shorter) `wanted` accepts; false when no line further on is accepted.
  // `wanted` judges by the head alone, so a line whose head is that of the line holding `c`
  // before it is passed over without asking again: a long run of lines that begin alike
  // costs one question.
  bool NextHoldingWhere(char c, size_t headSize,
                        const std::function<bool(std::string_view head)>& wanted,
                        std::string_view* line);

 private:
  // Reads the next chunk in behind the unread bytes, dropping what has been consumed (the
  // offsets into data_ move down by the old pos_); false at the end of the file.
  bool More();
  size_t NextLf();

  File& file_;
  size_t chunk_;
  uint64_t offset_ = 0;
  bool atEnd_ = false;
  std::unique_ptr<char[]> store_;
  size_t capacity_ = 0;
  // The bytes read and not yet dropped: data_[0, size_), inside store_.
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
  // The next LF at or after pos_ (npos: none in the buffer from lfFrom_ on).
  size_t lfAt_ = std::string::npos;
  size_t lfFrom_ = 0;
};

}  // namespace zendaro
