/*
 * Opens a pseudo-terminal and moves bytes through its master side. The constructor sets up the
 * master first, then opens a slave descriptor to put the line in raw mode and keeps it. A
 * descriptor that is not held is -1, so the closing calls can be repeated.
 */
#include "support/pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "env/clock.h"
#include "os/system_clock.h"

namespace zendaro::test {

PtyPair::PtyPair() {
  int fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  if (grantpt(fd) != 0 || unlockpt(fd) != 0) {
    ::close(fd);
    return;
  }
  char name[128];
  if (ptsname_r(fd, name, sizeof name) != 0) {
    ::close(fd);
    return;
  }
  // Non-blocking lets ReadMaster and WriteAll wait in poll, not inside read or write.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  master_ = fd;
  slavePath_ = name;
  int slave = HoldSlave();
  if (slave >= 0) {
    termios t;
    if (tcgetattr(slave, &t) == 0) {
      cfmakeraw(&t);
      tcsetattr(slave, TCSANOW, &t);
    }
  }
}

PtyPair::~PtyPair() {
  if (heldSlave_ >= 0) ::close(heldSlave_);
  CloseMaster();
}

int PtyPair::HoldSlave() {
  if (heldSlave_ < 0 && master_ >= 0)
    heldSlave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  return heldSlave_;
}

void PtyPair::ReleaseSlave() {
  if (heldSlave_ >= 0) ::close(heldSlave_);
  heldSlave_ = -1;
}

void PtyPair::CloseMaster() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

std::string PtyPair::ReadMaster(size_t count, double timeoutSeconds) {
  std::string out;
  double deadline = MonotonicSeconds() + timeoutSeconds;
  while (out.size() < count && master_ >= 0) {
    double left = deadline - MonotonicSeconds();
    if (left <= 0) break;
    struct pollfd p = {master_, POLLIN, 0};
    // The added millisecond keeps a small remainder from truncating to 0 and spinning: 0.0004 s
    // left polls for 1 ms.
    if (poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
    char buf[4096];
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n > 0)
      out.append(buf, static_cast<size_t>(n));
    else if (n == 0 || (errno != EAGAIN && errno != EINTR))
      break;
  }
  return out;
}

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size() && fd >= 0) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (errno == EAGAIN) {
      // A full buffer is waited out here, then the write resumes at done, so a partial write
      // neither repeats nor drops bytes.
      struct pollfd p = {fd, POLLOUT, 0};
      poll(&p, 1, 1000);
    } else if (errno != EINTR) {
      break;
    }
  }
}

void PtyPair::WriteMaster(const std::string& bytes) {
  WriteAll(master_, bytes);
}

}  // namespace zendaro::test
