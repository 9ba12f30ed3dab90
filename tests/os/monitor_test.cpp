// The monitor socket: its frames, who may connect, what a monitor sees and what its keys do,
// and that a slow, stuck or vanished monitor costs the door nothing.
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "env/clock.h"
#include "env/waiter.h"
#include "os/monitor_connection.h"
#include "os/monitor_server.h"
#include "os/poll_waiter.h"
#include "os/system_clock.h"
#include "screen/key_traps.h"
#include "screen/local_screen.h"
#include "screen/monitored_keyboard.h"
#include "support/door_directory.h"
#include "wire/monitor_protocol.h"

namespace zendaro {
namespace {

// A safety bound only: every poll below ends as soon as its condition holds.
constexpr double kDeadline = 10;

TEST(MonitorFrameTest, FramesComeWholeHoweverTheBytesArrive) {
  const std::string stream = EncodeFrame(FrameType::kHello, "1\nA B\n5") +
                             EncodeFrame(FrameType::kBeep) +
                             EncodeFrame(FrameType::kScreen, std::string(4002, 'x'));
  for (size_t chunk : {1u, 2u, 7u, 4096u}) {
    FrameReader reader;
    std::vector<Frame> got;
    for (size_t i = 0; i < stream.size(); i += chunk) {
      reader.Feed(std::string_view(stream).substr(i, chunk));
      Frame f;
      while (reader.Next(&f)) got.push_back(f);
    }
    ASSERT_EQ(got.size(), 3u) << "chunk " << chunk;
    EXPECT_EQ(got[0].type, FrameType::kHello);
    EXPECT_EQ(got[0].payload, "1\nA B\n5");
    EXPECT_EQ(got[1].type, FrameType::kBeep);
    EXPECT_EQ(got[1].payload, "");
    EXPECT_EQ(got[2].payload.size(), 4002u);
    EXPECT_FALSE(reader.Broken());
  }
}

TEST(MonitorFrameTest, ForeignBytesBreakTheStreamForGood) {
  struct Case {
    std::string bytes;
    const char* what;
  } cases[] = {
      {std::string("GET / HTTP/1.0\r\n"), "an unknown type"},
      {std::string("K\xff\xff", 3) + "k", "longer than any frame"},
      {std::string("Z\0\0", 3), "type Z"},
  };
  for (const Case& c : cases) {
    FrameReader reader;
    reader.Feed(c.bytes);
    Frame f;
    EXPECT_FALSE(reader.Next(&f)) << c.what;
    EXPECT_TRUE(reader.Broken()) << c.what;
    reader.Feed(EncodeFrame(FrameType::kKey, "a"));
    EXPECT_FALSE(reader.Next(&f)) << c.what << ": a good frame after it is not taken";
  }
}

TEST(MonitorFrameTest, HelloAndKeys) {
  NodeHello hello{7, "JOHN\nSMITH", 3725};
  NodeHello back;
  ASSERT_TRUE(DecodeHello(EncodeHello(hello), &back));
  EXPECT_EQ(back.node, 7);
  EXPECT_EQ(back.caller, "JOHN SMITH") << "a line end in a name cannot cut the hello";
  EXPECT_EQ(back.secondsOn, 3725);
  for (const char* bad : {"", "7", "7\nx", "x\nA\n1", "7\nA\n1x", "7\nA\n"})
    EXPECT_FALSE(DecodeHello(bad, &back)) << bad;

  struct {
    std::string key;
    bool door;
  } keys[] = {
      {"a", true},
      {"\r", true},
      {ExtendedKey(kScanF1), true},
      {"", false},
      {std::string(1, 0), false},
      {std::string(2, 0), false},
      {"ab", false},
      {"\x1b[A", false},
  };
  for (const auto& k : keys) EXPECT_EQ(IsDoorKey(k.key), k.door) << k.key.size();
}

TEST(MonitorFrameTest, ScreenSnapshotRestoresCellsAndCursor) {
  LocalScreen screen;
  screen.SetAttribute(0x1E);
  screen.MoveCursor(24, 3);
  screen.Write("\xC9status");
  screen.MoveCursor(5, 80);
  LocalScreen copy;
  ASSERT_TRUE(copy.Restore(screen.Snapshot()));
  for (int r = 1; r <= LocalScreen::kRows; ++r)
    for (int c = 1; c <= LocalScreen::kCols; ++c)
      ASSERT_EQ(copy.At(r, c), screen.At(r, c)) << r << "," << c;
  EXPECT_EQ(copy.CursorRow(), 5);
  EXPECT_EQ(copy.CursorCol(), 80);

  std::string badCursor = screen.Snapshot();
  badCursor[0] = 26;
  uint64_t before = copy.Version();
  EXPECT_FALSE(copy.Restore(badCursor));
  EXPECT_FALSE(copy.Restore(screen.Snapshot().substr(1)));
  EXPECT_EQ(copy.Version(), before) << "a refused snapshot changes nothing";
}

TEST(MonitorPeerTest, OnlyTheDoorsOwnUserAndRoot) {
  struct {
    unsigned peer, door;
    bool allowed;
  } cases[] = {
      {1000, 1000, true}, {0, 1000, true}, {1001, 1000, false}, {1000, 0, false}, {0, 0, true}};
  for (const auto& c : cases)
    EXPECT_EQ(MonitorServer::PeerAllowed(c.peer, c.door), c.allowed) << c.peer << "/" << c.door;
}

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  return addr;
}

// A socket file at `path` that nobody listens on: what a node killed outright leaves behind.
void LeaveStaleSocket(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr = AddressOf(path);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  close(fd);
}

TEST(MonitorConnectionTest, NodeTooBusyToAcceptIsNoWait) {
  test::DoorDirectory scratch;
  const std::string path = scratch.path() + "/node1";
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr = AddressOf(path);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  // Its queue of connections filled, and nothing ever accepted.
  std::vector<int> queued;
  for (int i = 0; i < 64; ++i) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    queued.push_back(fd);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) break;
  }
  MonitorConnection conn;
  std::string error;
  EXPECT_FALSE(conn.Connect(path, &error));
  EXPECT_EQ(error, "it is too busy to answer");
  for (int fd : queued) close(fd);
  close(listener);
}

class MonitorServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    waiter_.Watch(&server_);
    ASSERT_TRUE(server_.Publish(3, "JOHN SMITH"));
  }
  void TearDown() override { server_.Withdraw(); }

  // Passes of the door's wait until `done` holds; false at the deadline.
  bool WaitUntil(const std::function<bool()>& done) {
    double deadline = MonotonicSeconds() + kDeadline;
    while (!done()) {
      if (MonotonicSeconds() > deadline) return false;
      waiter_.WaitForInput(nullptr, nullptr, 0.02);
    }
    return true;
  }
  // The next frame on `conn` while the door keeps waiting; false when it closed first.
  bool NextFrame(MonitorConnection& conn, Frame* f) {
    bool got = false;
    WaitUntil([&] { return (got = conn.Next(f)) || conn.Closed(); });
    return got;
  }
  // Connected and greeted.
  void Greet(MonitorConnection& conn) {
    std::string error;
    ASSERT_TRUE(conn.Connect(server_.SocketPath(), &error)) << error;
    Frame f;
    ASSERT_TRUE(NextFrame(conn, &f));
    ASSERT_EQ(f.type, FrameType::kHello);
  }
  // A monitor attached and holding its first screen.
  void Attach(MonitorConnection& conn, Frame* screen = nullptr) {
    Greet(conn);
    Frame f;
    conn.Send(FrameType::kAttach);
    ASSERT_TRUE(NextFrame(conn, &f));
    ASSERT_EQ(f.type, FrameType::kScreen);
    ASSERT_TRUE(server_.Attached());
    if (screen) *screen = f;
  }
  std::string path(const std::string& name) const { return dir_ + "/monitor/" + name; }

  test::DoorDirectory scratch_;
  std::string dir_ = scratch_.path();
  LocalScreen screen_;
  MonitorServer server_{screen_, dir_};
  PollWaiter waiter_;
};

TEST_F(MonitorServerTest, PrivateDirectoryAndSocketGoneWhenWithdrawn) {
  EXPECT_EQ(server_.SocketPath(), path("node3"));
  EXPECT_EQ(ModeOf(path("")) & 07777, 0700u);
  EXPECT_TRUE(S_ISSOCK(ModeOf(path("node3"))));
  EXPECT_EQ(ModeOf(path("node3")) & 07777, 0600u);
  server_.Withdraw();
  EXPECT_EQ(ModeOf(path("node3")), 0u) << "the socket is removed";

  // A monitor directory opened up by hand is closed again.
  ASSERT_EQ(chmod(path("").c_str(), 0755), 0);
  ASSERT_TRUE(server_.Publish(3, "JOHN SMITH"));
  EXPECT_EQ(ModeOf(path("")) & 07777, 0700u);
}

TEST_F(MonitorServerTest, StaleSocketReplacedLiveOneAndOtherFilesLeftAlone) {
  server_.Withdraw();
  LeaveStaleSocket(path("node3"));
  ASSERT_TRUE(server_.Publish(3, "JOHN SMITH")) << "a dead node's socket is replaced";
  MonitorConnection conn;
  Attach(conn);

  MonitorServer twin(screen_, dir_);
  EXPECT_FALSE(twin.Publish(3, "MARY JONES")) << "a live node keeps its socket";
  EXPECT_TRUE(S_ISSOCK(ModeOf(path("node3"))));
  EXPECT_TRUE(WaitUntil([&] { return server_.Attached(); }));

  { std::ofstream(path("node4")) << "notes"; }
  EXPECT_FALSE(twin.Publish(4, "MARY JONES")) << "only a socket is replaced";
  EXPECT_TRUE(S_ISREG(ModeOf(path("node4"))));
  ASSERT_TRUE(twin.Publish(5, "MARY JONES"));
  EXPECT_EQ(MonitorSocketNodes(dir_), (std::vector<int>{3, 4, 5}));
}

TEST_F(MonitorServerTest, MonitorSeesTheScreenAsItStandsAndAsItChanges) {
  screen_.Write("Welcome");
  MonitorConnection conn;
  Frame f;
  std::string error;
  ASSERT_TRUE(conn.Connect(server_.SocketPath(), &error)) << error;
  ASSERT_TRUE(NextFrame(conn, &f));
  NodeHello hello;
  ASSERT_TRUE(DecodeHello(f.payload, &hello));
  EXPECT_EQ(hello.node, 3);
  EXPECT_EQ(hello.caller, "JOHN SMITH");
  EXPECT_GE(hello.secondsOn, 0);
  EXPECT_FALSE(server_.Attached()) << "nobody is attached before asking";
  conn.Send(FrameType::kAttach);
  ASSERT_TRUE(NextFrame(conn, &f));
  ASSERT_EQ(f.type, FrameType::kScreen);
  EXPECT_EQ(f.payload, screen_.Snapshot());

  screen_.MoveCursor(24, 1);
  screen_.Write("status");
  ASSERT_TRUE(NextFrame(conn, &f));
  LocalScreen seen;
  ASSERT_TRUE(seen.Restore(f.payload));
  EXPECT_EQ(seen.RowText(1, 1, 7), "Welcome");
  EXPECT_EQ(seen.RowText(24, 1, 6), "status");
}

TEST_F(MonitorServerTest, KeysReachTheTrapsAsLocalKeysAndTheShellKeyIsRefused) {
  NoKeyboard local;
  MonitoredKeyboard keyboard(local, server_);
  KeyTraps traps(keyboard);
  int added = 0, shells = 0;
  traps.Bind(TrapKey::kF1, [&] { ++added; });
  traps.Bind(TrapKey::kF6, [&] { ++shells; });
  traps.SetMode(KeyMode::kVisit);
  MonitorConnection conn;
  Attach(conn);
  for (const std::string& key : {ExtendedKey(kScanF1), std::string("a"), ExtendedKey(kScanF6),
                                 std::string("ab"), std::string(1, '\0'), std::string("\r")})
    conn.Send(FrameType::kKey, key);
  std::string typed;
  ASSERT_TRUE(WaitUntil([&] {
    typed += traps.NextKey();
    return typed.size() >= 2;
  }));
  EXPECT_EQ(typed, "a\r") << "only whole door keys are typed";
  EXPECT_EQ(added, 1);
  EXPECT_EQ(shells, 0) << "F6 from a monitor never reaches the shell";
  Frame f;
  ASSERT_TRUE(NextFrame(conn, &f));
  EXPECT_EQ(f.type, FrameType::kMessage);
  EXPECT_EQ(f.payload, MonitorServer::kShellRefused);

  // The door's beep sounds at the monitor too.
  keyboard.Beep();
  do {
    ASSERT_TRUE(NextFrame(conn, &f));
  } while (f.type == FrameType::kScreen);
  EXPECT_EQ(f.type, FrameType::kBeep);
}

TEST_F(MonitorServerTest, OneMonitorAtATime) {
  MonitorConnection first, second, third;
  Attach(first);
  Greet(second);  // it may still learn who is on
  second.Send(FrameType::kAttach);
  Frame f;
  ASSERT_TRUE(NextFrame(second, &f));
  EXPECT_EQ(f.type, FrameType::kMessage);
  EXPECT_EQ(f.payload, "Node 3 is already watched by another monitor.");
  EXPECT_TRUE(WaitUntil([&] { return second.Closed(); }));
  screen_.Write("x");
  ASSERT_TRUE(NextFrame(first, &f)) << "the first monitor still watches";
  EXPECT_EQ(f.type, FrameType::kScreen);

  // The first goes and the next asks before the door has waited again: both reach it in the
  // same wait, and the one that is gone no longer holds the node.
  Greet(third);
  first.Close();
  third.Send(FrameType::kAttach);
  ASSERT_TRUE(NextFrame(third, &f));
  EXPECT_EQ(f.type, FrameType::kScreen) << f.payload;
}

TEST_F(MonitorServerTest, AnotherUserIsToldWhyAndNoneOfItsKeysIsRead) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  // Opened up by hand, so that only the credential check stands between them.
  ASSERT_EQ(chmod(dir_.c_str(), 0711), 0);
  ASSERT_EQ(chmod(path("").c_str(), 0711), 0);
  ASSERT_EQ(chmod(server_.SocketPath().c_str(), 0666), 0);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(pipeFds[0]);
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    MonitorConnection conn;
    std::string error;
    if (!conn.Connect(server_.SocketPath(), &error)) _exit(3);
    conn.Send(FrameType::kAttach);
    conn.Send(FrameType::kKey, ExtendedKey(kScanF7));
    Frame f;
    if (!conn.WaitFrame(kDeadline, &f) || f.type != FrameType::kMessage) _exit(4);
    ssize_t ignored = write(pipeFds[1], f.payload.data(), f.payload.size());
    (void)ignored;
    _exit(0);
  }
  close(pipeFds[1]);
  int status = -1;
  ASSERT_TRUE(WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  char buf[256] = {};
  ssize_t n = read(pipeFds[0], buf, sizeof buf - 1);
  close(pipeFds[0]);
  EXPECT_EQ(std::string(buf, n > 0 ? n : 0),
            "Node 3 refuses this monitor: only the door's own user and root may watch it.");
  EXPECT_FALSE(server_.Attached());
  EXPECT_EQ(server_.TakeKey(), "");
}

TEST_F(MonitorServerTest, StuckMonitorNeverHoldsTheDoorUp) {
  // Attached, then it never reads again.
  MonitorConnection conn;
  Attach(conn);
  double slowest = 0;
  size_t largestBacklog = 0;
  for (int i = 0; i < 3000; ++i) {
    double start = MonotonicSeconds();
    screen_.Write("The caller types and the screen changes all the time. " + std::to_string(i) +
                  "\r\n");
    waiter_.WaitForInput(nullptr, nullptr, 0);
    slowest = std::max(slowest, MonotonicSeconds() - start);
    largestBacklog = std::max(largestBacklog, server_.Backlog());
  }
  // A write that blocked on the full socket would hang here for good; the bound only has to
  // be well clear of a loaded (or sanitized) machine's scheduling hiccups.
  EXPECT_LT(slowest, 0.25);
  EXPECT_LE(largestBacklog, MonitorServer::kMaxBacklog);
  EXPECT_TRUE(server_.Attached()) << "a slow monitor is not a dead one";

  // Once it reads again it catches up with the screen as it stands, not every change.
  Frame f, last;
  int screens = 0;
  ASSERT_TRUE(WaitUntil([&] {
    while (conn.Next(&f))
      if (f.type == FrameType::kScreen) last = f, ++screens;
    return last.payload == screen_.Snapshot();
  }));
  EXPECT_LT(screens, 3000);
}

TEST_F(MonitorServerTest, AFloodOfKeysNeverHoldsTheDoorUp) {
  MonitorConnection conn;
  Attach(conn);
  NoKeyboard local;
  MonitoredKeyboard keyboard(local, server_);
  std::string flood;
  while (flood.size() < 64 * 1024) flood += EncodeFrame(FrameType::kKey, "a");
  size_t at = 0;  // how far into `flood` the stream has gone: it stays whole frames
  auto send = [&](int flags) {
    ssize_t n = ::send(conn.fd(), flood.data() + at, flood.size() - at, MSG_NOSIGNAL | flags);
    if (n > 0) at = (at + static_cast<size_t>(n)) % flood.size();
    return n;
  };
  auto unread = [&] {
    int bytes = -1;
    ioctl(conn.fd(), SIOCOUTQ, &bytes);
    return bytes;
  };
  // A socket full of keys is taken a share at a time, one wait at a time.
  while (send(MSG_DONTWAIT) > 0) {
  }
  const int full = unread();
  waiter_.WaitForInput(nullptr, &keyboard, 0);
  const int left = unread();
  EXPECT_GT(left, 0) << "a wait read all of " << full << " bytes";
  EXPECT_EQ(keyboard.ReadKey(), "a") << "and a share was read";

  // The monitor sends as fast as its socket takes it, for as long as the door is looked at
  // (or a safety bound).
  std::atomic<bool> stop = false;
  std::thread monitor([&] {
    const double until = MonotonicSeconds() + 5;
    while (!stop && MonotonicSeconds() < until) {
      if (send(0) < 0 && errno == EAGAIN) {
        pollfd p = {conn.fd(), POLLOUT, 0};
        poll(&p, 1, 10);
      }
    }
  });
  double slowest = 0;
  int keys = 0;
  for (int i = 0; i < 200; ++i) {
    const double start = MonotonicSeconds();
    waiter_.WaitForInput(nullptr, &keyboard, 0.01);
    if (!keyboard.ReadKey().empty()) ++keys;
    slowest = std::max(slowest, MonotonicSeconds() - start);
  }
  stop = true;
  monitor.join();
  // Each pass of the door's wait does a bounded share of the monitor's bytes and goes back
  // to the caller; the bound only has to be clear of a loaded machine's scheduling hiccups.
  EXPECT_LT(slowest, 0.25);
  EXPECT_GT(keys, 0) << "the monitor's keys still come";
  EXPECT_TRUE(server_.Attached()) << "a busy monitor is not a dead one";
}

TEST_F(MonitorServerTest, MonitorKilledAtAnyMomentLeavesTheDoorServing) {
  // Gone before its hello, before attaching, mid-snapshot and while keys are on their way.
  for (int stage = 0; stage < 4; ++stage) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr = AddressOf(server_.SocketPath());
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    if (stage >= 1) {
      std::string attach = EncodeFrame(FrameType::kAttach);
      ASSERT_EQ(write(fd, attach.data(), attach.size()), ssize_t(attach.size()));
    }
    if (stage >= 2) {
      ASSERT_TRUE(WaitUntil([&] { return server_.Attached(); }));
      char some[100];
      ASSERT_GT(read(fd, some, sizeof some), 0);
    }
    if (stage == 3) {
      std::string key = EncodeFrame(FrameType::kKey, "a");
      ASSERT_EQ(write(fd, key.data(), 2), 2);  // half a frame
    }
    close(fd);
    for (int i = 0; i < 5; ++i) {
      screen_.Write("more\r\n");
      waiter_.WaitForInput(nullptr, nullptr, 0);
    }
    EXPECT_TRUE(WaitUntil([&] { return !server_.Attached(); })) << "stage " << stage;
  }
  MonitorConnection again;
  Attach(again);
}

TEST_F(MonitorServerTest, NothingChangingEndsNoWaitEarly) {
  MonitorConnection conn;
  auto waitTook = [&] {
    double start = MonotonicSeconds();
    waiter_.WaitForInput(nullptr, nullptr, 0.3);
    return MonotonicSeconds() - start;
  };
  EXPECT_GE(waitTook(), 0.25) << "published, nobody attached";
  Attach(conn);
  waitTook();  // whatever was still on its way goes
  EXPECT_GE(waitTook(), 0.25) << "attached, nothing changing";
  EXPECT_GE(waitTook(), 0.25);
}

TEST_F(MonitorServerTest, SocketsOfNodesThatAreGoneAreRemovedByTheNextNode) {
  LeaveStaleSocket(path("node7"));
  LeaveStaleSocket(path("node8"));
  { std::ofstream(path("node9")) << "notes"; }
  EXPECT_EQ(RemoveGoneNodeSockets(dir_), 1 + 1);
  EXPECT_EQ(MonitorSocketNodes(dir_), (std::vector<int>{3, 9}))
      << "the live node and the file stay";
  LeaveStaleSocket(path("node7"));
  MonitorServer next(screen_, dir_);
  ASSERT_TRUE(next.Publish(5, "MARY JONES"));
  EXPECT_EQ(MonitorSocketNodes(dir_), (std::vector<int>{3, 5, 9}));
}

}  // namespace
}  // namespace zendaro
