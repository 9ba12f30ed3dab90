#include "os/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/failure.h"
#include "os/errno_codes.h"

namespace zendaro {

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

  void Sync() override {
    while (::fdatasync(fd_) != 0) {
      if (errno != EINTR) Fail();
    }
  }

  bool Linked() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) Fail();
    return st.st_nlink > 0;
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

namespace {

// A name in the door directory that is a link to nothing: creating the file would create it
// wherever the link points, which whoever planted the link chose.
[[noreturn]] void RefuseDanglingLink(const std::string& path) {
  throw DoorFailure(kPathFileAccessError, path, "a link to no file where the door creates one");
}

// Opens an existing file with `flags`, or creates it without ever following a link: a link
// placed on purpose to a file that exists is followed as before, a link to nothing is refused.
// `created` says whether this call made the file.
int OpenOrCreate(const std::string& path, int flags, bool* created) {
  *created = false;
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = ::open(path.c_str(), flags & ~(O_CREAT | O_TRUNC));
    if (fd >= 0) {
      if ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
      }
      return fd;
    }
    if (errno != ENOENT) return -1;
    fd = ::open(path.c_str(), (flags & ~O_TRUNC) | O_EXCL | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      *created = true;
      return fd;
    }
    if (errno != EEXIST) return -1;
    // Someone made the name in between (another node creating the same file), or it is a
    // link to nothing; the next round tells which.
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0)
      RefuseDanglingLink(path);
  }
  errno = EEXIST;
  return -1;
}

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
    case OpenMode::kCreateNew:
      flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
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
  if (mode == OpenMode::kCreateNew) {
    fd = ::open(path.c_str(), flags, 0666);
    created = fd >= 0;
  } else if (flags & O_CREAT) {
    fd = OpenOrCreate(path, flags, &created);
  } else {
    fd = ::open(path.c_str(), flags);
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
  return std::make_unique<PosixFile>(fd, mode == OpenMode::kAppend, path,
                                     created && mode == OpenMode::kAppend);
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

namespace {

// "dir/name" -> "dir" ("" for a name in the current directory) and "name".
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

constexpr const char* kTemporaryTail = ".XXXXXX";
// A temporary file this old whose writer no longer holds its lock was left by a writer that
// died (a kill between its creation and its rename).
constexpr double kLeftoverSeconds = 60.0;

bool LooksLikeTemporaryOf(const std::string& name, const std::string& base) {
  const size_t tail = std::strlen(kTemporaryTail);
  return name.size() == base.size() + tail && name.compare(0, base.size(), base) == 0 &&
         name[base.size()] == '.';
}

// Whole-file write lock on `fd`, held by this open file until it is closed.
bool LockWhole(int fd) {
  struct flock fl = Range(F_WRLCK, 0, 0);
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Removes the temporary files of `path` that their writers left behind. Best effort: what
// cannot be looked at stays.
void RemoveLeftTemporaries(PosixFiles& files, const std::string& path) {
  const auto [directory, base] = SplitPath(path);
  const auto names = files.ListDirectory(directory);
  if (!names) return;
  for (const std::string& name : *names) {
    if (!LooksLikeTemporaryOf(name, base)) continue;
    const std::string full = directory.empty()  ? name
                             : directory == "/" ? "/" + name
                                                : directory + "/" + name;
    const auto age = files.SecondsSinceWritten(full);
    if (!age || *age < kLeftoverSeconds) continue;
    const int fd = ::open(full.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && LockWhole(fd)) ::unlink(full.c_str());
    ::close(fd);
  }
}

// The mode a replacing file takes: the old file's, but never setuid, setgid or writable by
// everyone (whoever could plant the old file must not hand those to the door's file).
constexpr mode_t kNeverTaken = S_ISUID | S_ISGID | S_ISVTX | S_IWOTH;

}  // namespace

void PosixFiles::ReplaceWhole(const std::string& path, std::string_view contents) {
  if (path.empty()) {
    errno = ENOENT;
    Fail(path);
  }
  RemoveLeftTemporaries(*this, path);
  // The new file keeps the old one's permissions; a first one gets what an ordinary create
  // would give it.
  mode_t mode = 0;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      Fail(path);
    }
    mode = st.st_mode & 07777 & ~kNeverTaken;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0644 & ~mask;
  }
  std::string temporary = path + kTemporaryTail;
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    throw DoorFailure(FailureCodeForOpenErrno(err, path), path, ErrnoText(err));
  }
  // Held while the file is being written: a later writer tells a live temporary file from
  // one left by a writer that died.
  LockWhole(fd);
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
  // On the disk before it takes the name: a power cut must leave the old file or the whole
  // new one, never a name for an empty file.
  while (::fdatasync(fd) != 0)
    if (errno != EINTR) failAndClean();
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
  SyncDirectory(SplitPath(path).first);
}

void PosixFiles::Rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) Fail(to);
}

void PosixFiles::Remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) Fail(path);
}

void PosixFiles::SyncDirectory(const std::string& directory) {
  const std::string where = directory.empty() ? "." : directory;
  const int fd = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail(where);
  int result;
  while ((result = ::fsync(fd)) != 0 && errno == EINTR) {
  }
  const int err = errno;
  ::close(fd);
  // A file system that keeps no directory to flush (some network ones) says so; its names
  // are as safe as it makes them.
  if (result != 0 && err != EINVAL && err != ENOTSUP) {
    errno = err;
    Fail(where);
  }
}

std::optional<double> PosixFiles::SecondsSinceWritten(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec - st.st_mtim.tv_sec) +
         static_cast<double>(now.tv_nsec - st.st_mtim.tv_nsec) / 1e9;
}

std::optional<std::string> PosixFiles::WritableByOthers(const std::string& directory) {
  struct stat st;
  const std::string where = directory.empty() ? "." : directory;
  if (::stat(where.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  if (st.st_mode & S_IWOTH) return "everyone may write in it";
  if ((st.st_mode & S_IWGRP) && st.st_gid != ::getegid()) {
    // A group of the door's user is its own; another group is others.
    const int n = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(n > 0 ? static_cast<size_t>(n) : 0);
    const int got = n > 0 ? ::getgroups(n, groups.data()) : 0;
    if (std::find(groups.begin(), groups.begin() + std::max(got, 0), st.st_gid) ==
        groups.begin() + std::max(got, 0)) {
      const struct group* g = ::getgrgid(st.st_gid);
      return std::string("the group ") + (g ? g->gr_name : std::to_string(st.st_gid)) +
             " may write in it";
    }
  }
  if ((st.st_mode & S_IWUSR) && st.st_uid != ::geteuid())
    return "its owner (another user) may write in it";
  return std::nullopt;
}

void PosixFiles::RequireWritable(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return;
  const bool directory = S_ISDIR(st.st_mode);
  if (::access(path.c_str(), directory ? W_OK | X_OK : W_OK) == 0) return;
  const int err = errno;
  if (err == ENOENT) return;
  // Said so that the SysOp can put it right from the message alone: which directory (the door
  // runs in it, so "." would say nothing) and as whom the door runs.
  std::string subject = path;
  if (directory) {
    char whole[PATH_MAX];
    if (::realpath(path.c_str(), whole)) subject = whole;
  }
  std::string user = std::to_string(::geteuid());
  if (const passwd* pw = ::getpwuid(::geteuid())) user = pw->pw_name;
  throw DoorFailure(FailureCodeForFileErrno(err), subject,
                    ErrnoText(err) + ": the door runs as user " + user + ", who cannot " +
                        (directory ? "make files in it" : "write it"));
}

}  // namespace zendaro
