#pragma once
// Files the door reads and writes: text files, fixed-length records, byte-range locks.
// Every failure is thrown as DoorFailure with the code of FailureCodeForFileErrno.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zendaro {

enum class OpenMode {
  kRead,             // read only; must exist
  kReadWrite,        // read and write; must exist; never truncated
  kReadWriteCreate,  // read and write; created empty when missing; never truncated
  kAppend,           // writes go to the end; created when missing
  kReplace,          // write only; created, or emptied when it exists
};

class File {
 public:
  virtual ~File() = default;
  // Reads up to `size` bytes at `offset`; fewer only at the end of the file.
  virtual std::string ReadAt(uint64_t offset, size_t size) = 0;
  // Writes all of `data` at `offset` (kAppend: at the end). A write that fails part-way (a
  // full disk) leaves the file as long as it was: what it added past the old end is cut off
  // again before the failure is thrown, so a record or an entry is in the file whole or not
  // at all. A file that an append opening created and that is still empty is removed.
  virtual void WriteAt(uint64_t offset, std::string_view data) = 0;
  virtual void Append(std::string_view data) = 0;
  virtual uint64_t Length() = 0;
  // Byte-range lock for writing, taken without waiting: false when another holder has it.
  // Locks belong to this open file (open-file-description locks), so closing another
  // descriptor of the same file never drops them.
  virtual bool TryLock(uint64_t offset, uint64_t length) = 0;
  virtual void Unlock(uint64_t offset, uint64_t length) = 0;
};

class Files {
 public:
  virtual ~Files() = default;
  virtual std::unique_ptr<File> Open(const std::string& path, OpenMode mode) = 0;
};

// Text helpers over Files. Lines end at CR LF, CR or LF; the ends are not part of the line.
std::vector<std::string> SplitLines(std::string_view text);
std::string ReadWholeFile(Files& files, const std::string& path);

// The real file system (POSIX), relative paths from the door's current directory.
class PosixFiles : public Files {
 public:
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override;
};

}  // namespace zendaro
