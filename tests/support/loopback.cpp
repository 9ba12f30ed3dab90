#include "support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zendaro::test {

LoopbackConnection::LoopbackConnection() {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which getsockname reads back for connect.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      listen(listener, 1) == 0 &&
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    client_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The listen backlog completes the connect, so one thread can call accept afterwards.
    if (client_ >= 0 &&
        connect(client_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      server_ = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
  }
  ::close(listener);
  if (!ok()) {
    CloseClient();
    if (server_ >= 0) ::close(server_);
    server_ = -1;
  }
}

LoopbackConnection::~LoopbackConnection() {
  if (server_ >= 0) ::close(server_);
  CloseClient();
}

int LoopbackConnection::TakeServer() {
  int fd = server_;
  server_ = -1;
  return fd;
}

void LoopbackConnection::CloseClient() {
  if (client_ >= 0) ::close(client_);
  client_ = -1;
}

}  // namespace zendaro::test
