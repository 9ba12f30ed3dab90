#pragma once
// The door's side of the monitor: the local screen served on a Unix socket
// `<directory>/monitor/node<N>` (directory mode 0700, socket 0600) to one monitor at a time,
// and the monitor's keys taken back for the keyboard.
//
// Who may watch: a peer with the door's own user id or root, checked with the peer's
// credentials as the connection is accepted; anybody else is told why and closed before
// anything of theirs is read. A second monitor is told the node is watched and closed.
//
// The door never waits for a monitor: every socket is non-blocking, and a monitor that reads
// slowly or not at all gets the screen as it stands once it has taken the last one (changes in
// between are coalesced into one snapshot), so what waits for it is never more than one
// snapshot and a few messages. Nor is the door held up by a monitor that sends without pause:
// each wait (and each TakeKey) reads a few kilobytes of it at most, and what is left waits in
// its socket for the next. Nothing is done between waits but for TakeKey; the waits
// serve the socket through the WaitSource calls, and with nothing attached and nothing
// connecting no wait ends early for it.
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "env/monitor.h"
#include "env/waiter.h"
#include "screen/local_screen.h"
#include "screen/monitored_keyboard.h"
#include "wire/monitor_protocol.h"

namespace zendaro {

// Removes the sockets in `directory`/monitor that nobody listens on any more (their nodes were
// killed); returns how many went. Best effort: what cannot be looked at stays.
int RemoveGoneNodeSockets(const std::string& directory);
// The same for the one socket at `path`: true when it was removed.
bool RemoveSocketIfGone(const std::string& path);

class MonitorServer : public Monitor, public MonitorKeys, public WaitSource {
 public:
  // What the door tells a monitor that presses F6.
  static constexpr const char* kShellRefused =
      "F6: no shell from a monitor: it would run on the door's side, where nobody is.";
  // Keys held for the door at most; more are dropped, as a full PC keyboard buffer did.
  static constexpr size_t kMaxKeys = 64;
  // Messages wait for a slow monitor up to this many bytes; later ones are dropped.
  static constexpr size_t kMaxBacklog = LocalScreen::kSnapshotSize + 3 + 4096;

  // Serves `screen` (which must outlive the server) in `directory`/monitor.
  // `screen` must remain live while the server is.
  MonitorServer(const LocalScreen& screen, std::string directory);
  ~MonitorServer() override;
  MonitorServer(const MonitorServer&) = delete;
  MonitorServer& operator=(const MonitorServer&) = delete;

  // False, serving nothing, when the monitor directory is not a directory of the door's own
  // user, the socket path does not fit, a live node already serves the same number, or the
  // socket cannot be made. A socket left by a node that is gone is replaced.
  bool Publish(int node, const std::string& caller) override;
  long OtherVisitOnNode() const override { return otherVisit_; }
  // Sends the attached monitor the last screen when it can take it without waiting, closes
  // every connection and removes the socket (when it is still this server's). Also done on
  // destruction.
  void Withdraw();
  bool Published() const { return listen_ >= 0; }
  const std::string& SocketPath() const { return path_; }
  int Node() const { return node_; }

  // The attached monitor's next key ("" when none), read from the socket without waiting.
  std::string TakeKey() override;
  // A message for the SysOp at the attached monitor (dropped when none is attached or it is
  // too far behind).
  void Tell(std::string_view message);
  void Beep() override;
  bool Attached() const { return attached_ >= 0; }
  // Bytes waiting to go to the attached monitor.
  size_t Backlog() const { return out_.size() - outStart_; }

  void BeforeWait(std::vector<WaitFd>* fds) override;
  void AfterWait(std::span<const WaitFd> fds) override;
  // The next connection that has not said what it wants is closed at its deadline.
  double SecondsUntilDue() const override;

  // The peers that may watch a door run by `doorUid`.
  static bool PeerAllowed(unsigned peerUid, unsigned doorUid);

 private:
  struct Pending {
    int fd = -1;
    double deadline = 0;
    FrameReader reader;
  };

  void Accept();
  void ReadPending(Pending& p);
  void Attach(int fd);
  void Detach();
  void ReadAttached();
  void Queue(FrameType type, std::string_view payload);
  void SendScreenIfChanged();
  void Flush();
  std::string HelloFrame() const;

  const LocalScreen& screen_;
  std::string directory_;
  std::string path_;
  unsigned long pathDev_ = 0, pathIno_ = 0;
  int listen_ = -1;
  int node_ = 0;
  long otherVisit_ = 0;
  std::string caller_;
  double publishedAt_ = 0;
  std::vector<Pending> pending_;
  int attached_ = -1;
  FrameReader attachedReader_;
  std::string out_;
  size_t outStart_ = 0;
  bool screenSent_ = false;
  uint64_t sentVersion_ = 0;
  std::deque<std::string> keys_;
};

}  // namespace zendaro
