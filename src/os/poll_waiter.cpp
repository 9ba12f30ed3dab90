#include "os/poll_waiter.h"

#include <poll.h>

#include <cerrno>
#include <cmath>

#include "env/keyboard.h"
#include "env/line.h"

namespace zendaro {

void PollWaiter::WaitForInput(Line* line, Keyboard* keyboard, double seconds) {
  // A byte the line has already taken from its descriptor (a carrier check reads what has
  // arrived) no longer shows in poll(): waiting on the descriptor would sit out the timeout.
  if (line && line->BytesWaiting() > 0) return;
  struct pollfd fds[16];
  int n = 0;
  const bool lineWatched = line && line->PollFd() >= 0;
  if (lineWatched) fds[n++] = {line->PollFd(), POLLIN, 0};
  if (keyboard && keyboard->PollFd() >= 0) fds[n++] = {keyboard->PollFd(), POLLIN, 0};
  const int fixed = n;
  extra_.clear();
  std::vector<size_t> firsts;
  firsts.reserve(sources_.size() + 1);
  for (WaitSource* source : sources_) {
    firsts.push_back(extra_.size());
    source->BeforeWait(&extra_);
  }
  firsts.push_back(extra_.size());
  // Sources keep to a handful of descriptors; any beyond the array are not watched this time.
  size_t watched = 0;
  for (; watched < extra_.size() && n < static_cast<int>(sizeof fds / sizeof fds[0]); ++watched) {
    const WaitFd& w = extra_[watched];
    short events = static_cast<short>((w.read ? POLLIN : 0) | (w.write ? POLLOUT : 0));
    fds[n++] = {w.fd, events, 0};
  }
  for (WaitSource* source : sources_) {
    const double due = source->SecondsUntilDue();
    if (due >= 0 && due < seconds) seconds = due;
  }
  // Rounded up, so a wait aimed just past a deadline does not wake just before it; a day at
  // most (poll takes an int of milliseconds).
  const int ms = seconds <= 0         ? 0
                 : seconds >= 86400.0 ? 86400 * 1000
                                      : static_cast<int>(std::ceil(seconds * 1000.0));
  int rc = poll(fds, n, ms);
  // EINTR (a signal, a resize) only ends the wait early; otherwise the line learns what the
  // poll found, so its own checks after the wait need not look again.
  if (rc >= 0 && lineWatched) line->Polled(fds[0].revents != 0);
  if (sources_.empty()) return;
  for (size_t i = 0; i < watched; ++i) {
    short r = fds[fixed + i].revents;
    extra_[i].readable = (r & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
    extra_[i].writable = (r & (POLLOUT | POLLERR)) != 0;
  }
  for (size_t s = 0; s < sources_.size(); ++s)
    sources_[s]->AfterWait(
        std::span<const WaitFd>(extra_.data() + firsts[s], firsts[s + 1] - firsts[s]));
}

}  // namespace zendaro
