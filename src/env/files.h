#pragma once
// Files the door reads and writes: text files, fixed-length records, byte-range locks.
// Every failure is thrown as DoorFailure with the code of FailureCodeForFileErrno.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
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
  kCreateNew,        // read and write; created here and now: fails when the name is taken,
                     // even by a link
};

class File {
 public:
  virtual ~File() = default;
  // Reads up to `size` bytes at `offset`; fewer only at the end of the file.
  virtual std::string ReadAt(uint64_t offset, size_t size) = 0;
  // The same into `out` (room for `size` bytes), returning how many came: for readers that
  // keep a buffer of their own. Unless a file has a better way, it goes through ReadAt.
  virtual size_t ReadInto(uint64_t offset, char* out, size_t size) {
    const std::string bytes = ReadAt(offset, size);
    std::memcpy(out, bytes.data(), bytes.size());
    return bytes.size();
  }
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
  // Blocks until what was written to this file is on the disk (its data and the length that
  // reaches it), so a power cut after the call keeps it.
  virtual void Sync() = 0;
  // Whether the file still has a name in its directory (false once it was removed).
  virtual bool Linked() = 0;
};

class Files {
 public:
  virtual ~Files() = default;
  virtual std::unique_ptr<File> Open(const std::string& path, OpenMode mode) = 0;
  // The names in `directory` ("" is the current directory; "." and ".." left out), in no
  // particular order; nullopt when it is no directory that can be read. Never throws.
  virtual std::optional<std::vector<std::string>> ListDirectory(const std::string& directory) = 0;
  // Replaces the file at `path` as a whole (created when missing): `contents` go into a new
  // file beside it, which then takes its place in one step. A reader, or another node
  // replacing the same file at the same moment, sees the old file or one whole new one, never
  // a mixture; on failure the old file stays as it was and nothing is left beside it.
  virtual void ReplaceWhole(const std::string& path, std::string_view contents) = 0;
  // Gives the file at `from` the name `to` in one step, replacing a file there.
  virtual void Rename(const std::string& from, const std::string& to) = 0;
  // Removes the name; a file still open stays readable through its open File.
  virtual void Remove(const std::string& path) = 0;
  // Blocks until the names in `directory` ("" is the current directory) are on the disk: a
  // file created, renamed or removed in it before the call stays so after a power cut.
  virtual void SyncDirectory(const std::string& directory) = 0;
  // Seconds since the file at `path` was last written; nullopt when there is none. Never
  // throws.
  virtual std::optional<double> SecondsSinceWritten(const std::string& path) = 0;
  // A directory that someone other than the door's own user and group may write into (so
  // could plant links or replace files there): why, for one warning line; nullopt when it is
  // safe or cannot be looked at. Never throws.
  virtual std::optional<std::string> WritableByOthers(const std::string& directory) = 0;
  // Fails with the code of the reason (70 for EACCES, EROFS) when `path` exists and this
  // process may not write it (for a directory: make and remove files in it). A missing
  // path is no failure: it is made when first written. The real one names a directory by
  // its whole path and the door's user in the failure's reason.
  virtual void RequireWritable(const std::string& path) { (void)path; }
};

// The whole of the file at `path`, read as it stands.
std::string ReadWholeFile(Files& files, const std::string& path);

}  // namespace zendaro
