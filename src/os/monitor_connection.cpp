/*
 * Talks to a node over its Unix socket. Outgoing frames gather as bytes in out_, and Flush sends
 * what the socket takes; incoming bytes pass through reader_ into frames_, and Next hands them out
 * in order. A closed connection is fd_ at -1: unsent output is dropped, but frames already
 * received can still be taken. BeforeWait and AfterWait let an outer poll loop drive both
 * directions, while WaitFrame runs a poll of its own.
 */
#include "os/monitor_connection.h"

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>

#include "base/failure.h"
#include "env/clock.h"
#include "os/errno_codes.h"
#include "os/system_clock.h"

namespace zendaro {

std::string MonitorSocketPath(const std::string& directory, int node) {
  return directory + "/monitor/node" + std::to_string(node);
}

std::string MonitorDirectoryTrouble(const std::string& directory, bool list, std::string* where) {
  char whole[PATH_MAX];
  *where = (::realpath(directory.c_str(), whole) ? std::string(whole) : directory) + "/monitor";
  // Search permission is enough to reach a socket whose name is known; listing needs read
  // permission too, which opendir tests.
  if (!list) return ::access(where->c_str(), X_OK) == 0 ? "" : ErrnoText(errno);
  DIR* dir = ::opendir(where->c_str());
  if (!dir) return ErrnoText(errno);
  ::closedir(dir);
  return "";
}

std::vector<int> MonitorSocketNodes(const std::string& directory) {
  std::vector<int> nodes;
  DIR* dir = ::opendir((directory + "/monitor").c_str());
  if (!dir) return nodes;
  while (struct dirent* e = ::readdir(dir)) {
    std::string_view name = e->d_name;
    if (name.size() <= 4 || name.substr(0, 4) != "node") continue;
    int node = 0;
    // The rest of the name must be one positive number: "node12" gives 12, while "node0", "node3x"
    // and a number too big for an int are skipped.
    auto [end, ec] = std::from_chars(name.data() + 4, name.data() + name.size(), node);
    if (ec == std::errc() && end == name.data() + name.size() && node > 0) nodes.push_back(node);
  }
  ::closedir(dir);
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

MonitorConnection::~MonitorConnection() {
  Close();
}

bool MonitorConnection::Connect(const std::string& path, std::string* error) {
  Close();
  sockaddr_un addr;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // The closing NUL has to fit as well, so a path exactly as long as sun_path is refused.
  if (path.size() >= sizeof addr.sun_path) {
    *error = "the path is too long for a socket";
    return false;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  // Non-blocking from the start: a door too busy to accept fills its queue of connections,
  // and a blocking connect would then wait for it.
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    *error = errno == EAGAIN ? "it is too busy to answer" : std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  fd_ = fd;
  // Close keeps received frames and any half-read one, so they are cleared here before they can
  // mix with the new connection's.
  reader_ = FrameReader();
  frames_.clear();
  return true;
}

void MonitorConnection::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  out_.clear();
}

void MonitorConnection::Send(FrameType type, std::string_view payload) {
  if (fd_ < 0) return;
  std::string frame = EncodeFrame(type, payload);
  // A frame is queued whole or not at all: with 4090 bytes waiting, one of 8 is dropped.
  if (out_.size() + frame.size() > kMaxBacklog) return;
  out_.append(frame);
  Flush();
}

void MonitorConnection::Flush() {
  while (fd_ >= 0 && !out_.empty()) {
    // MSG_NOSIGNAL turns a vanished peer into an error return; otherwise SIGPIPE could end the
    // process.
    ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    if (n <= 0) {
      Read();  // what the door said before it went is still worth showing
      Close();
      return;
    }
    out_.erase(0, static_cast<size_t>(n));
  }
}

void MonitorConnection::Read() {
  char buf[8192];
  while (fd_ >= 0) {
    ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    if (n <= 0) {
      // End of file, or the reset a door that closes on unread bytes leaves behind.
      ::close(fd_);
      fd_ = -1;
      out_.clear();
      break;
    }
    reader_.Feed(std::string_view(buf, static_cast<size_t>(n)));
  }
  // Frames are taken out after the loop even at end of file, so the door's last words survive the
  // close.
  Frame f;
  while (reader_.Next(&f)) frames_.push_back(std::move(f));
  if (reader_.Broken()) Close();
}

bool MonitorConnection::Next(Frame* out) {
  if (frames_.empty() && fd_ >= 0) Read();
  if (frames_.empty()) return false;
  *out = std::move(frames_.front());
  frames_.pop_front();
  return true;
}

bool MonitorConnection::WaitFrame(double seconds, Frame* out) {
  const double deadline = MonotonicSeconds() + seconds;
  for (;;) {
    if (Next(out)) return true;
    if (fd_ < 0) return false;
    double left = deadline - MonotonicSeconds();
    if (left <= 0) return false;
    // The extra millisecond keeps a remainder such as 0.0004 s from becoming a zero timeout and a
    // busy loop.
    struct pollfd p = {fd_, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(left * 1000) + 1);
  }
}

void MonitorConnection::BeforeWait(std::vector<WaitFd>* fds) {
  Flush();
  // Writability is asked for only with output waiting, since an idle socket is nearly always
  // writable and would end the wait at once.
  if (fd_ >= 0) fds->push_back({fd_, true, !out_.empty()});
}

void MonitorConnection::AfterWait(std::span<const WaitFd> fds) {
  for (const WaitFd& w : fds) {
    if (w.writable) Flush();
    if (w.readable) Read();
  }
}

}  // namespace zendaro
