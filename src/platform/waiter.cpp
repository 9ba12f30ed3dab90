#include "platform/waiter.h"

#include <poll.h>

#include <cerrno>

namespace zendaro {

void PollWaiter::WaitForInput(Line* line, Keyboard* keyboard, double seconds) {
  // A byte the line has already taken from its descriptor (a carrier check reads what has
  // arrived) no longer shows in poll(): waiting on the descriptor would sit out the timeout.
  if (line && line->BytesWaiting() > 0) return;
  struct pollfd fds[2];
  int n = 0;
  if (line && line->PollFd() >= 0) fds[n++] = {line->PollFd(), POLLIN, 0};
  if (keyboard && keyboard->PollFd() >= 0) fds[n++] = {keyboard->PollFd(), POLLIN, 0};
  int ms = seconds <= 0 ? 0 : static_cast<int>(seconds * 1000.0 + 0.999);
  if (ms > 1000) ms = 1000;
  int rc = poll(fds, n, ms);
  (void)rc;  // EINTR (a signal, a resize) only ends the wait early.
}

}  // namespace zendaro
