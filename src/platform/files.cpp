#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/failure.h"

namespace zendaro {

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string current;
  bool pending = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(current);
      current.clear();
      pending = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      current.push_back(c);
      pending = true;
    }
  }
  if (pending) lines.push_back(current);
  return lines;
}

std::string ReadWholeFile(Files& files, const std::string& path) {
  auto f = files.Open(path, OpenMode::kRead);
  return f->ReadAt(0, static_cast<size_t>(f->Length()));
}

LineReader::LineReader(File& file, size_t chunk)
    : file_(file), chunk_(std::max<size_t>(chunk, 1)) {}

bool LineReader::More() {
  if (atEnd_) return false;
  if (pos_ > 0) {
    buffer_.erase(0, pos_);
    lfFrom_ = lfFrom_ > pos_ ? lfFrom_ - pos_ : 0;
    lfAt_ = std::string::npos;
    pos_ = 0;
  }
  // Read straight in behind what is left, with no copy of the chunk on the way.
  const size_t kept = buffer_.size();
  buffer_.resize(kept + chunk_);
  size_t got = 0;
  try {
    got = file_.ReadInto(offset_, buffer_.data() + kept, chunk_);
  } catch (...) {
    buffer_.resize(kept);
    throw;
  }
  buffer_.resize(kept + got);
  offset_ += got;
  // Fewer bytes than asked come only at the end of the file.
  if (got < chunk_) atEnd_ = true;
  return got > 0;
}

size_t LineReader::NextLf() {
  if (lfAt_ != std::string::npos && lfAt_ >= pos_) return lfAt_;
  const size_t from = lfAt_ == std::string::npos ? std::max(pos_, lfFrom_) : pos_;
  const void* at = from < buffer_.size()
                       ? std::memchr(buffer_.data() + from, '\n', buffer_.size() - from)
                       : nullptr;
  if (at) {
    lfAt_ = static_cast<size_t>(static_cast<const char*>(at) - buffer_.data());
  } else {
    lfAt_ = std::string::npos;
    lfFrom_ = buffer_.size();
  }
  return lfAt_;
}

bool LineReader::Next(std::string_view* line) {
  for (;;) {
    const size_t lf = NextLf();
    const size_t limit = lf == std::string::npos ? buffer_.size() : lf;
    const void* cr = std::memchr(buffer_.data() + pos_, '\r', limit - pos_);
    const size_t end = cr ? static_cast<size_t>(static_cast<const char*>(cr) - buffer_.data()) : lf;
    // A CR that ends the buffer may be the first half of a CR LF.
    const bool crAtEdge = cr && end + 1 == buffer_.size() && !atEnd_;
    if (end != std::string::npos && !crAtEdge) {
      *line = std::string_view(buffer_).substr(pos_, end - pos_);
      const bool crLf =
          buffer_[end] == '\r' && end + 1 < buffer_.size() && buffer_[end + 1] == '\n';
      pos_ = end + (crLf ? 2 : 1);
      return true;
    }
    if (!More()) {
      if (end != std::string::npos) continue;  // the end is known now: that CR ends its line
      if (pos_ >= buffer_.size()) return false;
      *line = std::string_view(buffer_).substr(pos_);  // the last line, without an end
      pos_ = buffer_.size();
      return true;
    }
  }
}

bool LineReader::NextHolding(char c, std::string_view* line) {
  for (;;) {
    const void* at = pos_ < buffer_.size()
                         ? std::memchr(buffer_.data() + pos_, c, buffer_.size() - pos_)
                         : nullptr;
    // The lines wholly before the byte (or before the unfinished last line, when there is
    // none) are passed over: the line sought starts after the last line end in front of it.
    // Lines passed over are never shown, so a CR LF torn at the buffer's end cannot matter.
    const char* base = buffer_.data();
    const size_t upTo =
        at ? static_cast<size_t>(static_cast<const char*>(at) - base) : buffer_.size();
    const void* lf = memrchr(base + pos_, '\n', upTo - pos_);
    const size_t afterLf = lf ? static_cast<size_t>(static_cast<const char*>(lf) - base) + 1 : pos_;
    const void* cr = memrchr(base + afterLf, '\r', upTo - afterLf);
    pos_ = cr ? static_cast<size_t>(static_cast<const char*>(cr) - base) + 1 : afterLf;
    if (at) return Next(line);
    if (!More()) return false;
  }
}

namespace {

// A lock request of `type` for `length` bytes from `offset`.
struct flock Range(short type, uint64_t offset, uint64_t length) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  return fl;
}

// One write(2) of `data` past interruptions: how much went, or -1 with errno set; a write
// that takes nothing is a full disk.
ssize_t WriteSome(int fd, std::string_view data) {
  for (;;) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    return n == 0 ? -1 : n;
  }
}

[[noreturn]] void Fail(const std::string& path) {
  int err = errno;
  throw DoorFailure(FailureCodeForFileErrno(err), path, ErrnoText(err));
}

class PosixFile : public File {
 public:
  PosixFile(int fd, bool append, std::string path, bool created)
      : fd_(fd), append_(append), path_(std::move(path)), createdPath_(created ? path_ : "") {}
  ~PosixFile() override { ::close(fd_); }

  std::string ReadAt(uint64_t offset, size_t size) override {
    std::string out(size, '\0');
    out.resize(ReadInto(offset, out.data(), size));
    return out;
  }

  size_t ReadInto(uint64_t offset, char* out, size_t size) override {
    size_t got = 0;
    while (got < size) {
      ssize_t n = ::pread(fd_, out + got, size - got, static_cast<off_t>(offset + got));
      if (n < 0) {
        if (errno == EINTR) continue;
        Fail();
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    return got;
  }

  void WriteAt(uint64_t offset, std::string_view data) override {
    if (append_) return Append(data);
    const uint64_t before = Length();
    // A write that runs past the end may fail there for want of room; the bytes it replaced
    // before the end are kept to be put back (they need no new room).
    std::string replaced;
    if (offset < before && offset + data.size() > before)
      replaced = ReadAt(offset, static_cast<size_t>(before - offset));
    size_t done = 0;
    while (done < data.size()) {
      ssize_t n =
          ::pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n == 0) errno = ENOSPC;
        const int err = errno;
        if (!replaced.empty() &&
            ::pwrite(fd_, replaced.data(), replaced.size(), static_cast<off_t>(offset)) < 0) {
          // The cut below still takes off what was added; the write's own failure is reported.
        }
        errno = err;
        // What this write added past the old end goes again: a record or entry is in the file
        // whole or not at all.
        FailCutBackTo(offset + done > before ? before : UINT64_MAX);
      }
      done += static_cast<size_t>(n);
    }
  }

  void Append(std::string_view data) override {
    // Only an append-mode descriptor writes at the end by itself; the others would write at
    // the descriptor's offset, which positioned reads and writes never move from 0.
    if (!append_) return WriteAt(Length(), data);
    uint64_t start = UINT64_MAX;  // where this append began, once its first piece is in
    size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = WriteSome(fd_, data.substr(done));
      // A torn entry would glue the next visit's entry onto its broken end.
      if (n < 0) FailCutBackTo(start);
      if (start == UINT64_MAX) {
        // An append-mode write leaves the offset at the end of what it wrote.
        off_t end = ::lseek(fd_, 0, SEEK_CUR);
        if (end >= n) start = static_cast<uint64_t>(end - n);
      }
      done += static_cast<size_t>(n);
    }
  }

  uint64_t Length() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) Fail();
    return static_cast<uint64_t>(st.st_size);
  }

  bool TryLock(uint64_t offset, uint64_t length) override {
    struct flock fl = Range(F_WRLCK, offset, length);
    if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return true;
    if (errno == EAGAIN || errno == EACCES) return false;
    Fail();
  }

  void Unlock(uint64_t offset, uint64_t length) override {
    struct flock fl = Range(F_UNLCK, offset, length);
    if (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) Fail();
  }

 private:
  // Fails with the errno at hand after cutting the file back to `length` (UINT64_MAX: leave
  // it). A file this open created and that is still empty goes too: an empty log tells the
  // SysOp less than none.
  [[noreturn]] void FailCutBackTo(uint64_t length) {
    const int err = errno;
    if (length != UINT64_MAX && ::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
      // Nothing more can be done; the write's own failure is the one to report.
    }
    struct stat st;
    if (!createdPath_.empty() && ::fstat(fd_, &st) == 0 && st.st_size == 0)
      ::unlink(createdPath_.c_str());
    errno = err;
    Fail();
  }

  [[noreturn]] void Fail() { ::zendaro::Fail(path_); }

  int fd_;
  bool append_;
  std::string path_;
  std::string createdPath_;  // set when this open created the file
};

}  // namespace

std::unique_ptr<File> PosixFiles::Open(const std::string& path, OpenMode mode) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::kRead:
      flags |= O_RDONLY;
      break;
    case OpenMode::kReadWrite:
      flags |= O_RDWR;
      break;
    case OpenMode::kReadWriteCreate:
      flags |= O_RDWR | O_CREAT;
      break;
    case OpenMode::kAppend:
      flags |= O_WRONLY | O_CREAT | O_APPEND;
      break;
    case OpenMode::kReplace:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
  }
  if (path.empty()) {
    errno = ENOENT;
    Fail(path);
  }
  // An append that creates its file says so, so that a first append that fails whole takes the
  // empty file away again.
  bool created = false;
  int fd = -1;
  if (mode == OpenMode::kAppend) {
    fd = ::open(path.c_str(), flags & ~O_CREAT);
    if (fd < 0 && errno == ENOENT) {
      fd = ::open(path.c_str(), flags | O_EXCL, 0666);
      created = fd >= 0;
      if (fd < 0 && errno == EEXIST) fd = ::open(path.c_str(), flags, 0666);
    }
  } else {
    fd = ::open(path.c_str(), flags, 0666);
  }
  if (fd < 0) {
    int err = errno;
    throw DoorFailure(FailureCodeForOpenErrno(err, path), path, ErrnoText(err));
  }
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    Fail(path);
  }
  return std::make_unique<PosixFile>(fd, mode == OpenMode::kAppend, path, created);
}

std::optional<std::vector<std::string>> PosixFiles::ListDirectory(const std::string& directory) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(dir);
  return names;
}

void PosixFiles::ReplaceWhole(const std::string& path, std::string_view contents) {
  if (path.empty()) {
    errno = ENOENT;
    Fail(path);
  }
  // The new file keeps the old one's permissions; a first one gets what an ordinary create
  // would give it.
  mode_t mode = 0;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      Fail(path);
    }
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  std::string temporary = path + ".XXXXXX";
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    throw DoorFailure(FailureCodeForOpenErrno(err, path), path, ErrnoText(err));
  }
  auto failAndClean = [&] {
    const int err = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    errno = err;
    Fail(path);
  };
  size_t done = 0;
  while (done < contents.size()) {
    const ssize_t n = WriteSome(fd, contents.substr(done));
    if (n < 0) failAndClean();
    done += static_cast<size_t>(n);
  }
  if (::fchmod(fd, mode) != 0) failAndClean();
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temporary.c_str());
    errno = err;
    Fail(path);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temporary.c_str());
    errno = err;
    Fail(path);
  }
}

}  // namespace zendaro
