/*
 * Carries the caller's bytes over standard input and output, an inherited descriptor or a serial
 * device. PosixLineOpener turns the setting `where` into an FdLine, remembers which file it is so
 * that other code can tell the caller's line from something else, and passes the line to
 * WrapCallerLine. FdLine reads through Receive into buffer_ and writes straight to the descriptor.
 * Two states steer both ways: look_ holds what the last poll or read found out, which spares
 * system calls, and hungUp_ ends reading and lets writes pass as done. Opening changes terminal
 * settings, and Close puts them back.
 */
#include "os/posix_line.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iterator>

#include "base/failure.h"
#include "env/clock.h"
#include "os/errno_codes.h"
#include "os/system_clock.h"
#include "wire/caller_line.h"

namespace zendaro {

namespace {

// Blocking descriptors get small writes after a poll says there is room, so the write itself
// cannot block for long (a pipe takes PIPE_BUF at once; a tty or a socket about as much).
constexpr size_t kBlockingChunk = 256;

// When the flags cannot be read the descriptor counts as blocking, which puts a poll before each
// read and write.
bool IsNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_NONBLOCK);
}

bool IsSocket(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// A new, non-blocking open file description of the terminal `fd` refers to; -1 when it is no
// terminal or cannot be opened again (no /proc, a terminal opened for exclusive use).
int ReopenTerminal(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || !isatty(fd)) return -1;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return -1;
  // O_NONBLOCK belongs to the open file description, which an inherited descriptor shares with the
  // process that handed it over. Opening the terminal anew gives a description whose flag can
  // differ without changing theirs.
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  int own = ::open(path.c_str(), (flags & O_ACCMODE) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (own < 0) return -1;
  struct stat again;
  // The device number must match, or the door would talk to some other terminal than the caller's.
  if (fstat(own, &again) != 0 || again.st_rdev != st.st_rdev) {
    ::close(own);
    return -1;
  }
  return own;
}

struct SpeedEntry {
  long baud;
  speed_t code;
};

// Must stay in ascending order: TermiosSpeed takes the first entry that is fast enough and falls
// back on the last.
constexpr SpeedEntry kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// `what` names the line for the SysOp: a device path, "descriptor 5", "standard input and
// output".
[[noreturn]] void FailOpen(int err, const std::string& what) {
  throw DoorFailure(FailureCodeForLineErrno(err), what, ErrnoText(err));
}

}  // namespace

// False for a descriptor that is no socket (SO_TYPE fails), for datagram sockets and for
// Unix-domain ones. `length` is set again before getsockname because getsockopt writes to it.
bool IsInternetStreamSocket(int fd) {
  int type = 0;
  socklen_t length = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) return false;
  sockaddr_storage address{};
  length = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return false;
  return address.ss_family == AF_INET || address.ss_family == AF_INET6;
}

bool StandardStreamsAreTerminal() {
  return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
}

// The newline is joined on first so that line and end normally leave in one write. A failing write
// is dropped, as there is nowhere left to report it.
void WriteStandardErrorLine(std::string_view line) {
  const std::string text = std::string(line) + "\n";
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// With SIGPIPE ignored, writing to a pipe whose reader is gone fails with EPIPE, which HangUpErrno
// takes for a hang-up; by default the signal would end the process. MSG_NOSIGNAL in WriteSome
// covers sockets alone.
void PrepareLineSignals() {
  static bool done = false;
  if (done) return;
  done = true;
  signal(SIGPIPE, SIG_IGN);
}

// Rounds up to the next listed speed: 14400 gives B19200. Beyond the table the fastest is used, so
// 5000000 gives B4000000.
speed_t TermiosSpeed(long baud) {
  for (const auto& s : kSpeeds)
    if (s.baud >= baud) return s.code;
  return std::prev(std::end(kSpeeds))->code;
}

// The order matters: OpenPrivateDescriptions needs to know which ends are sockets, and the
// non-blocking flags are taken from ioRead_ and ioWrite_ after it may have replaced them.
FdLine::FdLine(int readFd, int writeFd, Kind kind, bool owned)
    : readFd_(readFd),
      writeFd_(writeFd),
      kind_(kind),
      owned_(owned),
      ioRead_(readFd),
      ioWrite_(writeFd) {
  PrepareLineSignals();
  readSocket_ = IsSocket(readFd_);
  writeSocket_ = writeFd_ == readFd_ ? readSocket_ : IsSocket(writeFd_);
  if (kind_ == Kind::kDevice) {
    int bits = 0;
    // A device that refuses this request counts as having no modem lines; CarrierPresent then goes
    // by hang-ups alone.
    modemLines_ = ioctl(readFd_, TIOCMGET, &bits) == 0;
  } else {
    OpenPrivateDescriptions();
  }
  readNonBlocking_ = readSocket_ || IsNonBlocking(ioRead_);
  writeNonBlocking_ = writeSocket_ || IsNonBlocking(ioWrite_);
}

// Replaces blocking, non-socket ends by a non-blocking description of the same terminal. Where
// that fails, ioRead_ or ioWrite_ stays the given descriptor and the code polls before using it.
void FdLine::OpenPrivateDescriptions() {
  if (!readSocket_ && !IsNonBlocking(readFd_)) {
    int own = ReopenTerminal(readFd_);
    if (own >= 0) ioRead_ = own;
  }
  if (writeFd_ == readFd_) {
    // One descriptor both ways: one description of it both ways, when it was opened so.
    if (ioRead_ != readFd_ && (fcntl(ioRead_, F_GETFL) & O_ACCMODE) == O_RDWR) ioWrite_ = ioRead_;
  } else if (!writeSocket_ && !IsNonBlocking(writeFd_)) {
    int own = ReopenTerminal(writeFd_);
    if (own >= 0) ioWrite_ = own;
  }
}

// Both directions may share one private descriptor, so it is closed once, by the second test.
// Going back to the given descriptors makes a second call do nothing, which matters because the
// destructor calls this after Close has.
void FdLine::ClosePrivateDescriptions() {
  if (ioWrite_ != writeFd_ && ioWrite_ != ioRead_) ::close(ioWrite_);
  if (ioRead_ != readFd_) ::close(ioRead_);
  ioRead_ = readFd_;
  ioWrite_ = writeFd_;
}

// MSG_DONTWAIT makes this one call non-blocking and leaves the socket's shared flags alone; that
// is why the constructor counts sockets as non-blocking whatever their flags say.
ssize_t FdLine::ReadSome(char* into, size_t size) {
  if (readSocket_) return ::recv(ioRead_, into, size, MSG_DONTWAIT);
  return ::read(ioRead_, into, size);
}

ssize_t FdLine::WriteSome(const char* from, size_t size) {
  if (writeSocket_) return ::send(ioWrite_, from, size, MSG_DONTWAIT | MSG_NOSIGNAL);
  return ::write(ioWrite_, from, size);
}

// Told by the waiter after its poll. With kDrained, Receive returns without a system call; with
// kReady, a blocking descriptor is read without another poll.
void FdLine::Polled(bool ready) {
  look_ = ready ? Look::kReady : Look::kDrained;
}

// Close has already closed an owned plain descriptor and cleared owned_, so what is closed here is
// a device, which Close leaves open.
FdLine::~FdLine() {
  if (!closed_) Close();
  ClosePrivateDescriptions();
  if (owned_) {
    ::close(readFd_);
    if (writeFd_ != readFd_) ::close(writeFd_);
  }
}

// HUPCL is taken out of the saved copy because, once restored, it would drop DTR at the last close
// and hang up the modem.
void FdLine::KeepOriginalSettings(const termios& original) {
  original_ = original;
  original_.c_cflag &= ~HUPCL;
  haveOriginal_ = true;
}

// Does nothing on a descriptor that is no terminal. rawFd_ is set only after the change took hold,
// so Close restores nothing that was not altered.
void FdLine::MakeTerminalRaw(int fd) {
  termios original;
  if (!isatty(fd) || tcgetattr(fd, &original) != 0) return;
  termios t = original;
  cfmakeraw(&t);
  // With VMIN at 0 a read on an idle terminal can return 0, which Receive takes for the end of
  // input.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &t) != 0) return;
  rawFd_ = fd;
  rawOriginal_ = original;
}

bool FdLine::HangUpErrno(int err) const {
  // On a tty EIO means the far end hung up; on a device with real modem lines (and CLOCAL)
  // the tty is never hung up, so there it is a device fault.
  if (err == EIO) return !modemLines_;
  return err == EPIPE || err == ECONNRESET || err == ENOTCONN || err == ESHUTDOWN;
}

bool FdLine::HungUp() {
  return hungUp_;
}

// Throws for device faults only; a hang-up sets hungUp_ and returns normally.
void FdLine::Fill() {
  if (int err = Receive()) throw DoorFailure(FailureCodeForLineErrno(err));
}

// Reads until the buffer is full, nothing more is there or the line hangs up, and returns 0 for
// all of these; any other errno is returned, not thrown, so that Close can use it. With ample room
// and 5000 bytes waiting, the first read takes 4096 and leaves kUnknown, the second takes 904,
// falls short and sets kDrained, and the loop ends without a third read.
int FdLine::Receive() {
  if (closed_ || hungUp_) return 0;
  while (buffer_.Room() > 0) {
    if (look_ == Look::kDrained) return 0;
    // A read on a blocking descriptor with nothing waiting would hold up the whole door, so a poll
    // with no timeout goes first unless the last wait already found it ready.
    if (!readNonBlocking_ && look_ != Look::kReady) {
      struct pollfd p = {ioRead_, POLLIN, 0};
      int rc = poll(&p, 1, 0);
      if (rc < 0 && errno == EINTR) continue;
      if (rc <= 0) {
        look_ = Look::kDrained;
        return 0;
      }
      // POLLHUP and POLLERR are left to the read below, which still delivers bytes that arrived
      // before the hang-up.
      if (p.revents & POLLNVAL) {
        hungUp_ = true;
        return 0;
      }
    }
    char chunk[4096];
    size_t want = std::min(sizeof chunk, buffer_.Room());
    ssize_t n = ReadSome(chunk, want);
    if (n > 0) {
      buffer_.ForAppend().append(chunk, static_cast<size_t>(n));
      // A read takes all there is up to its size: one that came back short emptied the
      // descriptor, and anything later wakes the next wait.
      look_ = static_cast<size_t>(n) < want ? Look::kDrained : Look::kUnknown;
      continue;
    }
    if (n == 0) {
      hungUp_ = true;  // end of input: the caller is gone
      return 0;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      look_ = Look::kDrained;
      return 0;
    }
    if (HangUpErrno(errno) || errno == EBADF) {
      hungUp_ = true;
      return 0;
    }
    return errno;
  }
  return 0;
}

size_t FdLine::BytesWaiting() {
  Fill();
  return buffer_.Unread();
}

// The descriptor is touched only once the buffer is empty, so bytes received before a hang-up are
// still handed out after it.
int FdLine::ReadByte() {
  if (buffer_.Unread() == 0) Fill();
  return buffer_.Take();
}

// The descriptor is polled but not read, so a pending stop still shows at the next check.
bool FdLine::StopPending() const {
  if (stopFd_ < 0) return false;
  struct pollfd p = {stopFd_, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

// Returns false on a timeout, a failed poll or a stop; the caller tells a stop by hungUp_. The
// deadline is fixed at the start, so interruptions do not lengthen the wait.
bool FdLine::WaitWritable() {
  double deadline = MonotonicSeconds() + stuckSeconds_;
  for (;;) {
    double left = deadline - MonotonicSeconds();
    if (left <= 0) return false;
    struct pollfd p[2] = {{ioWrite_, POLLOUT, 0}, {stopFd_, POLLIN, 0}};
    // The added millisecond keeps the last stretch from spinning: 0.4 ms left would be cut to 0,
    // and becomes 1.
    int rc = poll(p, stopFd_ >= 0 ? 2 : 1, static_cast<int>(left * 1000.0) + 1);
    if (rc < 0 && errno == EINTR) continue;
    if (rc < 0) return false;
    if (rc == 0) continue;
    // Room is looked at before the stop, so a stop does not cut off a line that still takes bytes.
    if (p[0].revents & POLLOUT) return true;
    if (stopFd_ >= 0 && (p[1].revents & POLLIN)) {
      hungUp_ = true;
      return false;
    }
    // POLLERR/POLLHUP without room: the write that follows tells which it is.
    return true;
  }
}

// Returns how many bytes went. On a hung-up line it claims them all without an error, so a
// caller's loop finishes; `error` is set only on a timeout or device fault. A blocking descriptor
// gets 600 bytes as 256, 256 and 88 when each write is taken whole.
size_t FdLine::Write(std::string_view bytes, int* error) {
  size_t done = 0;
  while (done < bytes.size()) {
    if (HungUp()) return bytes.size();
    size_t chunk = bytes.size() - done;
    if (!writeNonBlocking_) {
      if (!WaitWritable()) {
        if (hungUp_) return bytes.size();
        if (error) *error = FailureCodeForLineErrno(ETIMEDOUT);
        return done;
      }
      chunk = std::min(chunk, kBlockingChunk);
    }
    ssize_t n = WriteSome(bytes.data() + done, chunk);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    int err = n == 0 ? EAGAIN : errno;
    if (err == EINTR) continue;
    if (err == EAGAIN || err == EWOULDBLOCK) {
      // A non-blocking descriptor is tried first and waited for only when it refuses. Each wait
      // has a fresh deadline, so the limit is on a stall, not on the whole write.
      if (writeNonBlocking_ && WaitWritable()) continue;
      if (hungUp_) return bytes.size();
      if (error) *error = FailureCodeForLineErrno(ETIMEDOUT);
      return done;
    }
    if (HangUpErrno(err)) {
      hungUp_ = true;
      return bytes.size();
    }
    if (error) *error = FailureCodeForLineErrno(err);
    return done;
  }
  return done;
}

bool FdLine::CarrierPresent() {
  if (!closed_) {
    Fill();
  } else if (!hungUp_ && kind_ == Kind::kDevice) {
    // No events are asked for: poll reports hang-up, error and a bad descriptor regardless. Only a
    // device is looked at after closing, since its descriptor is still open then.
    struct pollfd p = {readFd_, 0, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) hungUp_ = true;
  }
  if (HungUp()) return false;
  // SerialSettings sets CLOCAL, under which a lost carrier does not hang up the tty, so the
  // carrier bit has to be asked for.
  if (modemLines_) {
    int bits = 0;
    if (ioctl(readFd_, TIOCMGET, &bits) != 0) return false;
    return (bits & TIOCM_CAR) != 0;
  }
  return true;
}

void FdLine::RaiseDtr() {
  if (!modemLines_) return;
  int bits = TIOCM_DTR;
  ioctl(readFd_, TIOCMBIS, &bits);
}

void FdLine::Close() {
  if (closed_) return;
  if (kind_ == Kind::kDevice) {
    // Let what was written leave before the settings go back, but never wait on a line
    // that has stopped taking bytes.
    double stallStart = MonotonicSeconds();
    // Starting at the largest value makes the first count pass as progress. The two seconds run
    // from the last time the queue shrank: a slow line may take as long as it needs, a stuck one
    // is given up.
    int last = INT_MAX;
    for (;;) {
      int queued = 0;
      if (hungUp_ || StopPending() || ioctl(writeFd_, TIOCOUTQ, &queued) != 0 || queued <= 0) break;
      if (queued < last) {
        last = queued;
        stallStart = MonotonicSeconds();
      } else if (MonotonicSeconds() - stallStart > 2.0) {
        break;
      }
      // A poll on no descriptors is a 10 ms sleep between looks at the queue.
      poll(nullptr, 0, 10);
    }
    if (haveOriginal_) tcsetattr(writeFd_, TCSANOW, &original_);
    // The descriptor stays open until the line is destroyed: the modem-control and status
    // requests after closing need it, and without HUPCL keeping it open drops nothing.
  } else {
    // A hang-up noticed now spares restoring a terminal that is gone; a read failing at this
    // point changes nothing about closing, so it is not thrown (Close never throws).
    look_ = Look::kUnknown;
    Receive();
    HungUp();
    if (rawFd_ >= 0 && !hungUp_) tcsetattr(rawFd_, TCSANOW, &rawOriginal_);
    ClosePrivateDescriptions();
    if (owned_) {
      ::close(readFd_);
      if (writeFd_ != readFd_) ::close(writeFd_);
      // Keeps the destructor from closing these numbers again, when they might already belong to
      // another file.
      owned_ = false;
    }
  }
  closed_ = true;
  buffer_.Clear();
}

// Raw, no parity, one stop bit, no flow control of either kind; any `dataBits` but 7 means 8. A
// `speed` of 0 or less keeps the speed found in `base`.
termios SerialSettings(const termios& base, long speed, int dataBits) {
  termios t = base;
  cfmakeraw(&t);
  // CSIZE has to be cleared first: cfmakeraw has set CS8, and CS7 merely added to it would leave
  // eight bits.
  t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS | HUPCL);
  t.c_cflag |= (dataBits == 7 ? CS7 : CS8) | CLOCAL | CREAD;
  t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (speed > 0) {
    speed_t code = TermiosSpeed(speed);
    cfsetispeed(&t, code);
    cfsetospeed(&t, code);
  }
  return t;
}

std::unique_ptr<FdLine> OpenDeviceLine(const std::string& path, long speed, int dataBits) {
  // O_NONBLOCK keeps the open from waiting for a carrier, as CLOCAL is not set yet, and FdLine
  // later relies on it for reads and writes that do not block.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) FailOpen(errno, path);
  termios original;
  if (tcgetattr(fd, &original) != 0) {
    int err = errno;
    ::close(fd);
    FailOpen(err, path);
  }
  termios t = SerialSettings(original, speed, dataBits);
  if (tcsetattr(fd, TCSANOW, &t) != 0) {
    int err = errno;
    ::close(fd);
    FailOpen(err, path);
  }
  auto line = std::make_unique<FdLine>(fd, fd, FdLine::Kind::kDevice, true);
  line->KeepOriginalSettings(original);
  return line;
}

void PosixLineOpener::Remember(int fd) {
  struct stat st;
  if (fstat(fd, &st) == 0)
    callerDevices_.push_back({st.st_dev, st.st_ino, S_ISCHR(st.st_mode) ? st.st_rdev : 0});
}

bool PosixLineOpener::IsCallerDevice(int fd) const {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  for (const auto& d : callerDevices_) {
    if (d.dev == st.st_dev && d.ino == st.st_ino) return true;
    if (S_ISCHR(st.st_mode) && d.rdev != 0 && d.rdev == st.st_rdev) return true;
  }
  return false;
}

bool PosixLineOpener::IsCallerTerminal(dev_t rdev) const {
  for (const auto& d : callerDevices_)
    if (d.rdev != 0 && d.rdev == rdev) return true;
  return false;
}

namespace {

// Two device nodes for one terminal differ in inode but share the device number, hence the second
// test.
bool SameFile(const struct stat& a, const struct stat& b) {
  if (a.st_dev == b.st_dev && a.st_ino == b.st_ino) return true;
  return S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode) && a.st_rdev == b.st_rdev;
}

bool SameFileAsDescriptor(const struct stat& st, int fd) {
  struct stat other;
  return fstat(fd, &other) == 0 && SameFile(st, other);
}

}  // namespace

// Tells whether `fd` is the caller's line, either one already opened or one that `wheres` names
// but is not open yet; a device is looked up by stat, without opening it. At most nine digits keep
// atoi within an int.
bool PosixLineOpener::WouldBeCaller(int fd, const std::vector<std::string>& wheres) const {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  if (IsCallerDevice(fd)) return true;
  for (const std::string& where : wheres) {
    if (where == "stdio") {
      if (SameFileAsDescriptor(st, STDIN_FILENO) || SameFileAsDescriptor(st, STDOUT_FILENO))
        return true;
    } else if (where.rfind("fd:", 0) == 0) {
      const std::string digits = where.substr(3);
      if (!digits.empty() && digits.size() <= 9 &&
          std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
          SameFileAsDescriptor(st, std::atoi(digits.c_str())))
        return true;
    } else if (!where.empty()) {
      struct stat device;
      if (::stat(where.c_str(), &device) == 0 && SameFile(st, device)) return true;
    }
  }
  return false;
}

// Takes down every descriptor open at this moment except the one reading the directory, so it has
// to run before the door opens files of its own. If /proc cannot be read, inheritedNoted_ stays as
// it was, and IsHandedOver can then only ask whether a number is open.
void PosixLineOpener::NoteInheritedDescriptors() {
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return;
  inherited_.clear();
  while (const dirent* entry = ::readdir(dir)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == ::dirfd(dir)) continue;
    inherited_.push_back(static_cast<int>(fd));
  }
  ::closedir(dir);
  inheritedNoted_ = true;
}

bool PosixLineOpener::IsHandedOver(int fd) const {
  if (fd < 0) return false;
  if (inheritedNoted_)
    return std::find(inherited_.begin(), inherited_.end(), fd) != inherited_.end();
  return fcntl(fd, F_GETFD) >= 0;
}

bool PosixLineOpener::IsStandardStreams(const std::string& where) const {
  return WouldBeCaller(STDIN_FILENO, {where}) || WouldBeCaller(STDOUT_FILENO, {where});
}

std::unique_ptr<Line> PosixLineOpener::Open(const LineSettings& settings) {
  std::unique_ptr<FdLine> line = OpenBare(settings);
  line->GiveUpOnStop(stopFd_);
  // Standard input and output are not reported as a socket even when they are one.
  bool socket = settings.where != "stdio" && IsInternetStreamSocket(line->PollFd());
  return WrapCallerLine(std::move(line), settings, socket);
}

std::unique_ptr<FdLine> PosixLineOpener::OpenBare(const LineSettings& settings) {
  PrepareLineSignals();
  const std::string& where = settings.where;
  if (where == "stdio") {
    if (fcntl(0, F_GETFD) < 0 || fcntl(1, F_GETFD) < 0)
      FailOpen(EBADF, "standard input and output");
    Remember(0);
    Remember(1);
    // Not owned: descriptors 0 and 1 stay open after Close, unlike an "fd:" line, which is closed
    // with it.
    auto line = std::make_unique<FdLine>(0, 1, FdLine::Kind::kDescriptor, false);
    line->MakeTerminalRaw(0);
    return line;
  }
  if (where.rfind("fd:", 0) == 0) {
    std::string digits = where.substr(3);
    bool valid =
        !digits.empty() && digits.size() <= 9 &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!valid) throw DoorFailure(kBadFileNameOrNumber, where, "not a descriptor number");
    int fd = std::atoi(digits.c_str());
    // A number that is open now but was not at the start is one of the door's own files, and must
    // not be taken for the caller.
    if (inheritedNoted_ && std::find(inherited_.begin(), inherited_.end(), fd) == inherited_.end())
      FailOpen(EBADF, "descriptor " + digits);
    int fdFlags = fcntl(fd, F_GETFD);
    if (fdFlags < 0) FailOpen(errno, "descriptor " + digits);
    // The SysOp's shell and anything else the door starts must not inherit the caller.
    fcntl(fd, F_SETFD, fdFlags | FD_CLOEXEC);
    Remember(fd);
    auto line = std::make_unique<FdLine>(fd, fd, FdLine::Kind::kDescriptor, true);
    line->MakeTerminalRaw(fd);
    return line;
  }
  if (where.empty()) FailOpen(ENOENT, "(no device named)");
  auto line = OpenDeviceLine(where, settings.speed, settings.dataBits);
  Remember(line->PollFd());
  return line;
}

}  // namespace zendaro
