// One contract for the caller's line, run against descriptor lines (blocking and
// non-blocking socket pairs), a pty opened as a serial device, and the fake.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <thread>

#include "base/failure.h"
#include "env/clock.h"
#include "os/errno_codes.h"
#include "os/posix_line.h"
#include "os/system_clock.h"
#include "support/failure_code.h"
#include "support/fakes.h"
#include "support/loopback.h"
#include "support/pty_pair.h"

namespace zendaro {
namespace {

// The far end of a line: the caller's side.
class FarEnd {
 public:
  virtual ~FarEnd() = default;
  virtual Line& line() = 0;
  virtual void Send(const std::string& bytes) = 0;
  virtual std::string Receive(size_t count) = 0;
  virtual void HangUp() = 0;
  // Until `count` bytes are waiting on the line (they may take a moment to cross).
  bool AwaitBytes(size_t count) {
    for (int i = 0; i < 200 && line().BytesWaiting() < count; ++i)
      if (!WaitAsTheDoorDoes()) break;
    return line().BytesWaiting() >= count;
  }
  // Until the line notices a hang-up.
  bool AwaitHangUp() {
    for (int i = 0; i < 200 && line().CarrierPresent(); ++i)
      if (!WaitAsTheDoorDoes()) break;
    return !line().CarrierPresent();
  }
  // A poll of the line's descriptor that tells the line what it found, as the door's waits
  // do; false for a line without a descriptor.
  bool WaitAsTheDoorDoes() {
    struct pollfd p = {line().PollFd(), POLLIN, 0};
    if (p.fd < 0) return false;
    if (poll(&p, 1, 20) >= 0) line().Polled(p.revents != 0);
    return true;
  }
};

class SocketEnd : public FarEnd {
 public:
  explicit SocketEnd(bool nonBlocking) {
    int fds[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
    if (nonBlocking) fcntl(fds[0], F_SETFL, O_NONBLOCK);
    far_ = fds[1];
    line_ = std::make_unique<FdLine>(fds[0], fds[0], FdLine::Kind::kDescriptor, true);
  }
  ~SocketEnd() override { HangUp(); }
  Line& line() override { return *line_; }
  void Send(const std::string& b) override {
    ASSERT_EQ(write(far_, b.data(), b.size()), ssize_t(b.size()));
  }
  std::string Receive(size_t count) override {
    std::string out;
    while (out.size() < count) {
      char buf[4096];
      struct pollfd p = {far_, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) break;
      ssize_t n = read(far_, buf, std::min(sizeof buf, count - out.size()));
      if (n <= 0) break;
      out.append(buf, size_t(n));
    }
    return out;
  }
  void HangUp() override {
    if (far_ >= 0) close(far_);
    far_ = -1;
  }
  FdLine& fdLine() { return *line_; }
  int far() const { return far_; }

 private:
  int far_ = -1;
  std::unique_ptr<FdLine> line_;
};

class PtyEnd : public FarEnd {
 public:
  PtyEnd() { line_ = OpenDeviceLine(pty_.slavePath(), 19200, 8); }
  Line& line() override { return *line_; }
  void Send(const std::string& b) override { pty_.WriteMaster(b); }
  std::string Receive(size_t count) override { return pty_.ReadMaster(count, 2.0); }
  void HangUp() override { pty_.CloseMaster(); }

 private:
  test::PtyPair pty_;
  std::unique_ptr<FdLine> line_;
};

class FakeEnd : public FarEnd {
 public:
  Line& line() override { return line_; }
  void Send(const std::string& b) override { line_.Type(b); }
  std::string Receive(size_t count) override {
    std::string out = line_.output.substr(taken_, count);
    taken_ += out.size();
    return out;
  }
  void HangUp() override { line_.carrier = false; }

 private:
  test::FakeLine line_;
  size_t taken_ = 0;
};

struct LineKind {
  const char* name;
  std::function<std::unique_ptr<FarEnd>()> make;
};

class LineContract : public ::testing::TestWithParam<LineKind> {
 protected:
  void SetUp() override { end_ = GetParam().make(); }
  std::unique_ptr<FarEnd> end_;
};

std::string AllBytes() {
  std::string s;
  for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
  return s;
}

TEST_P(LineContract, BytesPassUnchangedAndInOrderBothWays) {
  Line& line = end_->line();
  std::string all = AllBytes() + AllBytes();
  int error = 0;
  EXPECT_EQ(line.Write(all, &error), all.size());
  EXPECT_EQ(error, 0);
  EXPECT_EQ(end_->Receive(all.size()), all);

  end_->Send(all);
  ASSERT_TRUE(end_->AwaitBytes(all.size()));
  std::string got;
  for (size_t i = 0; i < all.size(); ++i) {
    int b = line.ReadByte();
    ASSERT_GE(b, 0) << "byte " << i;
    got.push_back(static_cast<char>(b));
  }
  EXPECT_EQ(got, all);
  EXPECT_EQ(line.BytesWaiting(), 0u);
  EXPECT_EQ(line.ReadByte(), -1);
  EXPECT_TRUE(line.CarrierPresent());
}

TEST_P(LineContract, BytesWaitingCountsWhatIsLeft) {
  Line& line = end_->line();
  EXPECT_EQ(line.BytesWaiting(), 0u);
  end_->Send("ab\r");
  ASSERT_TRUE(end_->AwaitBytes(3));
  EXPECT_EQ(line.BytesWaiting(), 3u);
  EXPECT_EQ(line.ReadByte(), 'a');
  EXPECT_EQ(line.BytesWaiting(), 2u);
  EXPECT_EQ(line.ReadByte(), 'b');
  EXPECT_EQ(line.ReadByte(), '\r');
  EXPECT_EQ(line.BytesWaiting(), 0u);
}

// The line may answer from its last look, but nothing that arrives after it is lost: the
// wait that finds it makes it count.
TEST_P(LineContract, BytesArrivingAfterALookShowOnceAWaitFindsThem) {
  Line& line = end_->line();
  end_->Send("x");
  ASSERT_TRUE(end_->AwaitBytes(1));
  EXPECT_EQ(line.ReadByte(), 'x');
  EXPECT_EQ(line.BytesWaiting(), 0u);
  end_->Send("yz");
  ASSERT_TRUE(end_->AwaitBytes(2));
  EXPECT_EQ(line.ReadByte(), 'y');
  EXPECT_EQ(line.ReadByte(), 'z');
  EXPECT_TRUE(line.CarrierPresent());
}

TEST_P(LineContract, HangUpIsCarrierLossAndWritesAfterItAreNotFailures) {
  Line& line = end_->line();
  EXPECT_TRUE(line.CarrierPresent());
  end_->HangUp();
  EXPECT_TRUE(end_->AwaitHangUp());
  int error = 0;
  std::string big(100000, 'x');
  EXPECT_EQ(line.Write("lost", &error), 4u);
  EXPECT_EQ(line.Write(big, &error), big.size());
  EXPECT_EQ(error, 0);
  EXPECT_FALSE(line.CarrierPresent());
  line.Close();
  line.RaiseDtr();
  EXPECT_FALSE(line.CarrierPresent());
}

TEST_P(LineContract, AWriteNoticesTheHangUpByItself) {
  Line& line = end_->line();
  end_->HangUp();
  int error = 0;
  // No read or carrier test in between: the write alone finds the far end gone.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(line.Write("after", &error), 5u);
  EXPECT_EQ(error, 0);
  EXPECT_FALSE(line.CarrierPresent());
}

TEST_P(LineContract, CloseThenRaiseDtrAndCarrierStillAnswer) {
  Line& line = end_->line();
  line.Write("bye", nullptr);
  EXPECT_EQ(end_->Receive(3), "bye");
  line.Close();
  line.RaiseDtr();
  EXPECT_TRUE(line.CarrierPresent()) << "a caller still there is a normal return";
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineContract,
    ::testing::Values(LineKind{"BlockingSocket", [] { return std::make_unique<SocketEnd>(false); }},
                      LineKind{"NonBlockingSocket",
                               [] { return std::make_unique<SocketEnd>(true); }},
                      LineKind{"PtyDevice", [] { return std::unique_ptr<FarEnd>(new PtyEnd); }},
                      LineKind{"Fake", [] { return std::unique_ptr<FarEnd>(new FakeEnd); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A far end that takes nothing: the write gives up after the stuck time with what went out
// and an error, instead of hanging the door; the caller is still there.
TEST(FdLineTest, StuckLineIsADeviceErrorNotAHang) {
  for (bool nonBlocking : {true, false}) {
    SocketEnd end(nonBlocking);
    end.fdLine().SetStuckSeconds(0.05);
    std::string big(8 << 20, 'y');
    int error = 0;
    size_t n = end.line().Write(big, &error);
    EXPECT_LT(n, big.size());
    EXPECT_GT(n, 0u);
    EXPECT_EQ(error, kDeviceIoError);
    EXPECT_EQ(FailureCodeForLineErrno(error), kDeviceIoError);
    EXPECT_TRUE(end.line().CarrierPresent());
    // Once the far end reads, the rest goes through from where it stopped.
    std::string got = end.Receive(n);
    EXPECT_EQ(got.size(), n);
  }
}

// A far end that takes nothing, and the host's stop: the write waiting for room gives up as
// soon as the stop arrives (not after the stuck time), and every later write at once; the
// line counts as hung up, so the visit leaves the carrier-dropped way. Before the stop the
// line waits as ever.
TEST(FdLineTest, AStopGivesUpALineThatTakesNothing) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<FarEnd>()> make;
  } cases[] = {
      {"blocking socket", [] { return std::make_unique<SocketEnd>(false); }},
      {"non-blocking socket", [] { return std::make_unique<SocketEnd>(true); }},
      {"pty device", [] { return std::unique_ptr<FarEnd>(new PtyEnd); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<FarEnd> end = c.make();
    FdLine& line = dynamic_cast<FdLine&>(end->line());
    int stop[2];
    ASSERT_EQ(pipe(stop), 0);
    line.GiveUpOnStop(stop[0]);
    line.SetStuckSeconds(0.3);
    const std::string big(8 << 20, 'y');
    int error = 0;
    double start = MonotonicSeconds();
    size_t n = line.Write(big, &error);  // no stop yet: stuck, as before
    EXPECT_GE(MonotonicSeconds() - start, 0.3);
    EXPECT_LT(n, big.size());
    EXPECT_EQ(error, kDeviceIoError);
    EXPECT_TRUE(line.CarrierPresent());

    line.SetStuckSeconds(30);
    std::thread host([&] {
      poll(nullptr, 0, 200);
      ASSERT_EQ(write(stop[1], "s", 1), 1);
    });
    error = 0;
    start = MonotonicSeconds();
    n = line.Write(big, &error);
    const double took = MonotonicSeconds() - start;
    host.join();
    EXPECT_LT(took, 1.0);
    EXPECT_EQ(n, big.size());
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(line.CarrierPresent());
    start = MonotonicSeconds();
    EXPECT_EQ(line.Write(big, &error), big.size());
    line.Close();  // a device's close does not wait for its output either
    EXPECT_LT(MonotonicSeconds() - start, 0.5);
    close(stop[0]);
    close(stop[1]);
  }
}

// Input that ends (a pipe's writer closing) is delivered to the last byte before the carrier
// counts as gone.
TEST(FdLineTest, EndOfInputAfterTheLastByte) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  FdLine line(in[0], out[1], FdLine::Kind::kDescriptor, true);
  ASSERT_EQ(write(in[1], "yes\r", 4), 4);
  close(in[1]);
  EXPECT_TRUE(line.CarrierPresent());
  EXPECT_EQ(line.BytesWaiting(), 4u);
  std::string got;
  for (int b; (b = line.ReadByte()) >= 0;) got.push_back(char(b));
  EXPECT_EQ(got, "yes\r");
  // The read that brought the bytes proved the caller there; the door's next wait finds the
  // end of input.
  struct pollfd p = {line.PollFd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  line.Polled(true);
  EXPECT_FALSE(line.CarrierPresent());
  close(out[0]);
  EXPECT_EQ(line.Write("gone", nullptr), 4u);  // EPIPE, not a crash from SIGPIPE
}

// A caller typing without pause, read a byte at a time, never lets the line's buffer run
// empty; what it holds in memory must still stay near what is unread.
TEST(FdLineTest, BufferStaysBoundedWhileInputNeverStops) {
  for (bool nonBlocking : {true, false}) {
    SocketEnd end(nonBlocking);
    const std::string burst(1000, 'k');
    std::string got;
    size_t sent = 0, most = 0;
    while (sent < (512u << 10)) {  // eight times what the line may hold
      end.Send(burst);
      sent += burst.size();
      ASSERT_TRUE(end.AwaitBytes(2));
      // Leave one byte unread so the buffer is never wholly consumed.
      while (end.line().BytesWaiting() > 1) got.push_back(char(end.line().ReadByte()));
      most = std::max(most, end.fdLine().HeldBytes());
    }
    EXPECT_LE(most, 64u * 1024) << (nonBlocking ? "non-blocking" : "blocking");
    EXPECT_EQ(got.size(), sent - 1);
    EXPECT_EQ(got.find_first_not_of('k'), std::string::npos);
  }
}

TEST(PosixLineOpenerTest, KindsAndFailures) {
  PosixLineOpener opener;
  auto code = [&](const std::string& where) {
    return test::FailureCodeOf([&] { opener.Open({where, 2400, 8}); });
  };
  EXPECT_EQ(code("fd:"), kBadFileNameOrNumber);
  EXPECT_EQ(code("fd:12x"), kBadFileNameOrNumber);
  EXPECT_EQ(code("fd:-1"), kBadFileNameOrNumber);
  EXPECT_EQ(code("fd:99999"), kBadFileNameOrNumber);
  EXPECT_EQ(code("/nonexistent/ttyS9"), kFileNotFound);
  EXPECT_EQ(code("/dev/null"), kDeviceUnavailable);  // not a serial device
  EXPECT_EQ(code(""), kFileNotFound);

  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  auto line = opener.Open({"fd:" + std::to_string(fds[0]), 0, 8});
  EXPECT_EQ(line->PollFd(), fds[0]);
  EXPECT_TRUE(fcntl(fds[0], F_GETFD) & FD_CLOEXEC) << "the caller must not leak into children";
  EXPECT_TRUE(opener.IsCallerDevice(fds[0]));
  EXPECT_FALSE(opener.IsCallerDevice(fds[1]));
  line->Write("hi", nullptr);
  char buf[2];
  ASSERT_EQ(read(fds[1], buf, 2), 2);
  close(fds[1]);
}

// Standard error may be the caller's own connection (a host that hands the caller over on
// all three standard streams): then it must carry nothing meant for the SysOp.
TEST(PosixLineOpenerTest, WouldBeCallerByTheLineOrTheLinesItWouldOpen) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const int copy = dup(pair[0]);
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  PosixLineOpener opener;
  const std::string handle = "fd:" + std::to_string(pair[0]);
  EXPECT_TRUE(opener.WouldBeCaller(copy, {handle}));
  EXPECT_FALSE(opener.WouldBeCaller(pair[1], {handle}));
  EXPECT_TRUE(opener.WouldBeCaller(devNull, {"/dev/null"}));
  EXPECT_FALSE(opener.WouldBeCaller(devNull, {handle, "/dev/zero", "fd:x", ""}));
  EXPECT_FALSE(opener.WouldBeCaller(copy, {}));
  EXPECT_FALSE(opener.WouldBeCaller(-1, {handle}));
  // Once the line is open it is the caller's without being named.
  auto line = opener.Open({handle, 0, 8});
  EXPECT_TRUE(opener.WouldBeCaller(copy, {}));
  close(copy);
  close(devNull);
  close(pair[1]);
}

TEST(IsInternetStreamSocketTest, OnlyATcpConnection) {
  test::LoopbackConnection tcp;
  ASSERT_TRUE(tcp.ok());
  EXPECT_TRUE(IsInternetStreamSocket(tcp.server()));
  int unixPair[2], pipeEnds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, unixPair), 0);
  ASSERT_EQ(pipe(pipeEnds), 0);
  int udp = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(udp, 0);
  for (int fd : {unixPair[0], pipeEnds[0], udp, STDERR_FILENO, -1, 9999})
    EXPECT_FALSE(IsInternetStreamSocket(fd)) << fd;
  for (int fd : {unixPair[0], unixPair[1], pipeEnds[0], pipeEnds[1], udp}) close(fd);
}

// The opener wraps the line as the settings say: telnet on a TCP socket by default (the
// door's offer is the first thing the caller gets), on anything when asked, never when not;
// with a UTF-8 caller the door's code page 437 goes out as UTF-8 over the telnet layer.
TEST(PosixLineOpenerTest, WrapsTheLineAsTheSettingsSay) {
  const std::string kOffer = "\xff\xfb\x01\xff\xfb\x03";
  struct Case {
    bool tcp;
    TelnetMode telnet;
    bool utf8;
    std::string received;
  } cases[] = {
      {true, TelnetMode::kAuto, false, kOffer + "\xff\xff\xc4"},
      {true, TelnetMode::kOff, false, "\xff\xc4"},
      {false, TelnetMode::kAuto, false, "\xff\xc4"},
      {false, TelnetMode::kOn, false, kOffer + "\xff\xff\xc4"},
      {true, TelnetMode::kAuto, true, kOffer + "\xc2\xa0\xe2\x94\x80"},
      {false, TelnetMode::kAuto, true, "\xc2\xa0\xe2\x94\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tcp << int(c.telnet) << c.utf8);
    test::LoopbackConnection tcp;
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    int door = c.tcp ? tcp.TakeServer() : pair[0];
    int caller = c.tcp ? tcp.client() : pair[1];
    if (c.tcp) close(pair[0]);
    PosixLineOpener opener;
    LineSettings settings{"fd:" + std::to_string(door), 0, 8};
    settings.telnet = c.telnet;
    settings.utf8Caller = c.utf8;
    auto line = opener.Open(settings);
    EXPECT_EQ(line->PollFd(), door);
    EXPECT_EQ(line->Write("\xff\xc4", nullptr), 2u);
    std::string got;
    char buf[64];
    while (got.size() < c.received.size()) {
      struct pollfd p = {caller, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) break;  // a bound only: the bytes are already on their way
      ssize_t n = read(caller, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, size_t(n));
    }
    EXPECT_EQ(got, c.received);
    line->Close();
    close(pair[1]);
  }
}

}  // namespace
}  // namespace zendaro
