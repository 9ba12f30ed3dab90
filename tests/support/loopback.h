#pragma once
// A TCP connection over the loopback interface, both ends in this process: what a BBS host
// hands a door when its caller came in by telnet. The ends are closed with the object unless
// taken.
namespace zendaro::test {

class LoopbackConnection {
 public:
  LoopbackConnection();  // ok() tells whether it could be made
  ~LoopbackConnection();
  LoopbackConnection(const LoopbackConnection&) = delete;
  LoopbackConnection& operator=(const LoopbackConnection&) = delete;

  bool ok() const { return server_ >= 0 && client_ >= 0; }
  int server() const { return server_; }  // the end the door gets
  int client() const { return client_; }  // the caller's end
  // Gives up ownership of the server end (it was handed to a child, or to a line).
  int TakeServer();
  void CloseClient();

 private:
  int server_ = -1, client_ = -1;
};

}  // namespace zendaro::test
