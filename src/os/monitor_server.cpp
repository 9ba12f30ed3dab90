#include "os/monitor_server.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "env/clock.h"
#include "os/monitor_connection.h"
#include "os/system_clock.h"

namespace zendaro {

namespace {

// A connection that has had its hello and says nothing more is closed after this long.
constexpr double kPendingSeconds = 5;
// Connections waiting to say what they want, at most; more are closed at once.
constexpr size_t kMaxPending = 4;
// What one call takes from the attached monitor at most. A monitor that sends without pause
// (a key held down, a client gone wrong) would otherwise keep the door reading for as long as
// it goes on, and the caller waiting; the rest keeps its socket readable for the next wait.
constexpr size_t kMaxReadPerCall = 4096;

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// One frame to a connection about to be closed: best effort, never waiting.
void SendOnce(int fd, const std::string& frame) {
  ssize_t ignored = ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  (void)ignored;
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// The monitor directory, made when missing. One that exists must be a real directory of the
// door's own user (not a link to elsewhere); it is then closed to everybody else.
bool MakeMonitorDirectory(const std::string& dir) {
  if (::mkdir(dir.c_str(), 0700) == 0) return ::chmod(dir.c_str(), 0700) == 0;
  if (errno != EEXIST) return false;
  struct stat st;
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
    return false;
  if ((st.st_mode & 07777) != 0700) return ::chmod(dir.c_str(), 0700) == 0;
  return true;
}

// Who listens on the socket at `addr`: 0 when nobody does (a socket left by a node that is
// gone), the listening process's id when one answers, -1 when that cannot be told (a live
// node too busy to take the connection, a socket this user may not open).
long SocketListener(const sockaddr_un& addr) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  long listener = -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
    ucred cred{};
    socklen_t size = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.pid > 0)
      listener = cred.pid;
  } else if (errno == ECONNREFUSED) {
    listener = 0;
  }
  ::close(fd);
  return listener;
}

}  // namespace

bool RemoveSocketIfGone(const std::string& path) {
  sockaddr_un addr;
  struct stat st;
  if (!FillAddress(path, &addr) || ::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))
    return false;
  // Refused means nobody listens: the node died without taking its socket away. A node that
  // is alive, however busy, never refuses.
  return SocketListener(addr) == 0 && ::unlink(path.c_str()) == 0;
}

int RemoveGoneNodeSockets(const std::string& directory) {
  int removed = 0;
  for (int node : MonitorSocketNodes(directory))
    if (RemoveSocketIfGone(MonitorSocketPath(directory, node))) ++removed;
  return removed;
}

bool MonitorServer::PeerAllowed(unsigned peerUid, unsigned doorUid) {
  return peerUid == doorUid || peerUid == 0;
}

MonitorServer::MonitorServer(const LocalScreen& screen, std::string directory)
    : screen_(screen), directory_(std::move(directory)) {}

MonitorServer::~MonitorServer() {
  Withdraw();
}

bool MonitorServer::Publish(int node, const std::string& caller) {
  Withdraw();
  otherVisit_ = 0;
  if (node <= 0) node = static_cast<int>(::getpid());
  const std::string dir = directory_ + "/monitor";
  const std::string path = dir + "/node" + std::to_string(node);
  sockaddr_un addr;
  if (!FillAddress(path, &addr) || !MakeMonitorDirectory(dir)) return false;
  // The sockets of nodes killed before they could take theirs away would pile up.
  RemoveGoneNodeSockets(directory_);

  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) return false;
    if (const long listener = SocketListener(addr); listener != 0) {
      otherVisit_ = listener;
      return false;
    }
    if (::unlink(path.c_str()) != 0) return false;
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  // The socket file is born 0600: no moment when others could open it.
  mode_t oldMask = ::umask(0177);
  int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  ::umask(oldMask);
  if (bound != 0 || ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 4) != 0 ||
      ::lstat(path.c_str(), &st) != 0) {
    if (bound == 0) ::unlink(path.c_str());
    ::close(fd);
    return false;
  }
  listen_ = fd;
  path_ = path;
  pathDev_ = st.st_dev;
  pathIno_ = st.st_ino;
  node_ = node;
  caller_ = caller;
  publishedAt_ = MonotonicSeconds();
  return true;
}

void MonitorServer::Withdraw() {
  // The visit's last screen, if the monitor can take it now: nothing waits for it.
  SendScreenIfChanged();
  Flush();
  Detach();
  for (Pending& p : pending_) CloseFd(p.fd);
  pending_.clear();
  keys_.clear();
  if (listen_ < 0) return;
  CloseFd(listen_);
  struct stat st;
  // Only this server's own socket: a SysOp may have moved another in its place.
  if (::lstat(path_.c_str(), &st) == 0 && st.st_dev == pathDev_ && st.st_ino == pathIno_)
    ::unlink(path_.c_str());
  path_.clear();
}

std::string MonitorServer::HelloFrame() const {
  NodeHello hello;
  hello.node = node_;
  hello.caller = caller_;
  hello.secondsOn = static_cast<long>(MonotonicSeconds() - publishedAt_);
  return EncodeFrame(FrameType::kHello, EncodeHello(hello));
}

void MonitorServer::Accept() {
  for (int i = 0; i < 8; ++i) {
    int fd = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    struct ucred cred;
    socklen_t length = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred ||
        !PeerAllowed(cred.uid, ::geteuid())) {
      SendOnce(fd, EncodeFrame(FrameType::kMessage,
                               "Node " + std::to_string(node_) +
                                   " refuses this monitor: only the door's own user and root "
                                   "may watch it."));
      ::close(fd);
      continue;
    }
    if (pending_.size() >= kMaxPending) {
      ::close(fd);
      continue;
    }
    SendOnce(fd, HelloFrame());
    pending_.push_back(Pending{fd, MonotonicSeconds() + kPendingSeconds, {}});
  }
}

void MonitorServer::ReadPending(Pending& p) {
  char buf[64];
  ssize_t n = ::recv(p.fd, buf, sizeof buf, MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (n <= 0) {
    CloseFd(p.fd);
    return;
  }
  p.reader.Feed(std::string_view(buf, static_cast<size_t>(n)));
  Frame f;
  if (!p.reader.Next(&f)) {
    if (p.reader.Broken()) CloseFd(p.fd);
    return;
  }
  if (f.type != FrameType::kAttach) {
    CloseFd(p.fd);
    return;
  }
  // A monitor killed a moment ago may not have been noticed yet: it holds the node no longer.
  if (Attached()) ReadAttached();
  if (Attached()) {
    SendOnce(p.fd, EncodeFrame(FrameType::kMessage, "Node " + std::to_string(node_) +
                                                        " is already watched by another monitor."));
    CloseFd(p.fd);
    return;
  }
  int fd = p.fd;
  p.fd = -1;
  Attach(fd);
  // Keys sent right behind the attach request came in the same read.
  attachedReader_ = std::move(p.reader);
  ReadAttached();
}

void MonitorServer::Attach(int fd) {
  attached_ = fd;
  attachedReader_ = FrameReader();
  out_.clear();
  outStart_ = 0;
  screenSent_ = false;
  SendScreenIfChanged();
  Flush();
}

void MonitorServer::Detach() {
  CloseFd(attached_);
  attachedReader_ = FrameReader();
  out_.clear();
  outStart_ = 0;
  screenSent_ = false;
}

void MonitorServer::ReadAttached() {
  Frame f;
  size_t budget = kMaxReadPerCall;
  for (;;) {
    while (attached_ >= 0 && attachedReader_.Next(&f)) {
      if (f.type != FrameType::kKey || !IsDoorKey(f.payload)) continue;
      if (f.payload == ExtendedKey(kScanF6)) {
        Tell(kShellRefused);
      } else if (keys_.size() < kMaxKeys) {
        keys_.push_back(f.payload);
      }
    }
    if (attached_ < 0) return;
    if (attachedReader_.Broken()) {
      Detach();
      return;
    }
    if (budget == 0) return;
    char buf[512];
    ssize_t n = ::recv(attached_, buf, std::min(sizeof buf, budget), MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
      // Closed or failed: the monitor is gone, the visit goes on.
      Detach();
      return;
    }
    budget -= static_cast<size_t>(n);
    attachedReader_.Feed(std::string_view(buf, static_cast<size_t>(n)));
  }
}

std::string MonitorServer::TakeKey() {
  if (keys_.empty() && attached_ >= 0) ReadAttached();
  if (keys_.empty()) return "";
  std::string k = std::move(keys_.front());
  keys_.pop_front();
  return k;
}

void MonitorServer::Queue(FrameType type, std::string_view payload) {
  if (attached_ < 0) return;
  if (outStart_ > 0 && outStart_ == out_.size()) {
    out_.clear();
    outStart_ = 0;
  }
  std::string frame = EncodeFrame(type, payload);
  if (Backlog() + frame.size() > kMaxBacklog) return;
  out_.append(frame);
}

void MonitorServer::Tell(std::string_view message) {
  Queue(FrameType::kMessage, message.substr(0, kMaxFramePayload));
  Flush();
}

void MonitorServer::Beep() {
  Queue(FrameType::kBeep, {});
  Flush();
}

void MonitorServer::SendScreenIfChanged() {
  // One snapshot at a time: while the last has not gone, changes add up in the model.
  if (attached_ < 0 || Backlog() > 0) return;
  if (screenSent_ && sentVersion_ == screen_.Version()) return;
  Queue(FrameType::kScreen, screen_.Snapshot());
  screenSent_ = true;
  sentVersion_ = screen_.Version();
}

void MonitorServer::Flush() {
  while (attached_ >= 0 && Backlog() > 0) {
    ssize_t n = ::send(attached_, out_.data() + outStart_, Backlog(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    if (n <= 0) {
      Detach();
      return;
    }
    outStart_ += static_cast<size_t>(n);
  }
  if (outStart_ == out_.size()) {
    out_.clear();
    outStart_ = 0;
  }
}

void MonitorServer::BeforeWait(std::vector<WaitFd>* fds) {
  if (listen_ < 0) return;
  if (!pending_.empty()) {
    double now = MonotonicSeconds();
    for (Pending& p : pending_)
      if (now >= p.deadline) CloseFd(p.fd);
    std::erase_if(pending_, [](const Pending& p) { return p.fd < 0; });
  }
  SendScreenIfChanged();
  Flush();
  fds->push_back({listen_, true, false});
  for (const Pending& p : pending_) fds->push_back({p.fd, true, false});
  if (attached_ >= 0) fds->push_back({attached_, true, Backlog() > 0});
}

double MonitorServer::SecondsUntilDue() const {
  if (pending_.empty()) return -1;
  double first = pending_.front().deadline;
  for (const Pending& p : pending_) first = std::min(first, p.deadline);
  return std::max(0.0, first - MonotonicSeconds());
}

void MonitorServer::AfterWait(std::span<const WaitFd> fds) {
  bool accept = false;
  for (const WaitFd& w : fds) {
    if (w.fd == listen_) {
      accept = accept || w.readable;
    } else if (w.fd == attached_) {
      if (w.writable) Flush();
      if (w.readable) ReadAttached();
    } else if (w.readable) {
      for (Pending& p : pending_)
        if (p.fd == w.fd) ReadPending(p);
    }
  }
  std::erase_if(pending_, [](const Pending& p) { return p.fd < 0; });
  if (accept) Accept();
  // A change made while the last snapshot was still going out goes as soon as it has gone.
  if (Backlog() == 0) {
    SendScreenIfChanged();
    Flush();
  }
}

}  // namespace zendaro
