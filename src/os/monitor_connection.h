#pragma once
// The monitor's side of a node's socket (see monitor_server.h): connect, take the door's
// frames as they come, send keys. Non-blocking once connected; the waits serve it as a
// WaitSource, so the monitor blocks in one poll() on its terminal and the socket.
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "env/waiter.h"
#include "wire/monitor_protocol.h"

namespace zendaro {

// The node numbers with a monitor socket in `directory`/monitor, lowest first (some may be
// left by nodes that are gone).
std::vector<int> MonitorSocketNodes(const std::string& directory);
// Why `directory`/monitor cannot be listed (`list`) or its sockets reached ("No such file or
// directory", "Permission denied"), or "" when it can. `*where` gets its whole path.
std::string MonitorDirectoryTrouble(const std::string& directory, bool list, std::string* where);
// The socket of node `node` in `directory`.
std::string MonitorSocketPath(const std::string& directory, int node);

class MonitorConnection : public WaitSource {
 public:
  // Bytes of keys waiting for a door that does not read, at most; later keys are dropped.
  static constexpr size_t kMaxBacklog = 4096;

  MonitorConnection() = default;
  ~MonitorConnection() override;
  MonitorConnection(const MonitorConnection&) = delete;
  MonitorConnection& operator=(const MonitorConnection&) = delete;

  // Connects to the socket at `path`; false with the reason in `error`.
  bool Connect(const std::string& path, std::string* error);
  void Close();
  // Queues a frame for the door and sends what it can without waiting.
  void Send(FrameType type, std::string_view payload = {});
  // The next frame the door sent, reading what has come without waiting; false when none.
  bool Next(Frame* out);
  // Waits up to `seconds` for the next frame; false when none came or the door closed.
  bool WaitFrame(double seconds, Frame* out);
  // The door closed the connection (or it failed, or the door spoke nonsense).
  bool Closed() const { return fd_ < 0; }
  int fd() const { return fd_; }

  void BeforeWait(std::vector<WaitFd>* fds) override;
  void AfterWait(std::span<const WaitFd> fds) override;

 private:
  void Read();
  void Flush();

  int fd_ = -1;
  FrameReader reader_;
  std::deque<Frame> frames_;
  std::string out_;
};

}  // namespace zendaro
