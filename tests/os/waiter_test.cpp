// One contract for the door's wait, run against poll() on real descriptors and the fake
// (whose time is the fake clock); then the poll waiter's own costs: an idle node costs next
// to no CPU, and a byte, a key or a hang-up ends the wait at once.
#include "env/waiter.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "env/clock.h"
#include "os/poll_waiter.h"
#include "os/posix_line.h"
#include "os/system_clock.h"
#include "support/fakes.h"

namespace zendaro {
namespace {

double CpuSeconds() {
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

class KeyFd : public Keyboard {
 public:
  explicit KeyFd(int fd) : fd_(fd) {}
  std::string ReadKey() override { return ""; }
  int PollFd() const override { return fd_; }
  void Beep() override {}

 private:
  int fd_;
};

// A waiter with a line and a keyboard to wait on, and the time the waits take.
class WaiterRig {
 public:
  virtual ~WaiterRig() = default;
  virtual Waiter& waiter() = 0;
  virtual Line& line() = 0;
  virtual Keyboard& keyboard() = 0;
  // A byte arrives on the line.
  virtual void SendByte(char byte) = 0;
  // A key is pressed.
  virtual void PressKey() = 0;
  // How long `wait` took: real seconds, or the fake clock's.
  virtual double Measure(const std::function<void()>& wait) = 0;
  // Real waits are measured, so they get slack (a loaded machine wakes late); the fake's
  // time is exact.
  virtual bool exact() const = 0;
  virtual bool ready() const { return true; }
};

class PollRig : public WaiterRig {
 public:
  PollRig() {
    ok_ = socketpair(AF_UNIX, SOCK_STREAM, 0, line_) == 0 &&
          socketpair(AF_UNIX, SOCK_STREAM, 0, keys_) == 0;
    fdLine_ = std::make_unique<FdLine>(line_[0], line_[0], FdLine::Kind::kDescriptor, true);
    keyboard_ = std::make_unique<KeyFd>(keys_[0]);
  }
  ~PollRig() override {
    fdLine_.reset();  // closes its end
    for (int fd : {line_[1], keys_[0], keys_[1]})
      if (fd >= 0) close(fd);
  }
  bool ready() const override { return ok_; }
  Waiter& waiter() override { return waiter_; }
  Line& line() override { return *fdLine_; }
  Keyboard& keyboard() override { return *keyboard_; }
  void SendByte(char byte) override { ASSERT_EQ(write(line_[1], &byte, 1), 1); }
  void PressKey() override { ASSERT_EQ(write(keys_[1], "k", 1), 1); }
  double Measure(const std::function<void()>& wait) override {
    double start = MonotonicSeconds();
    wait();
    return MonotonicSeconds() - start;
  }
  bool exact() const override { return false; }

 private:
  bool ok_ = false;
  int line_[2] = {-1, -1}, keys_[2] = {-1, -1};
  std::unique_ptr<FdLine> fdLine_;
  std::unique_ptr<KeyFd> keyboard_;
  PollWaiter waiter_;
};

class FakeRig : public WaiterRig {
 public:
  Waiter& waiter() override { return waiter_; }
  Line& line() override { return line_; }
  Keyboard& keyboard() override { return keyboard_; }
  void SendByte(char byte) override { line_.Type(std::string(1, byte)); }
  void PressKey() override { keyboard_.Press("k"); }
  double Measure(const std::function<void()>& wait) override {
    double start = SecondsSinceMidnight(clock_.Now());
    wait();
    return ElapsedSeconds(start, SecondsSinceMidnight(clock_.Now()));
  }
  bool exact() const override { return true; }

 private:
  test::FakeClock clock_;
  test::FakeLine line_;
  test::FakeKeyboard keyboard_;
  test::FakeWaiter waiter_{clock_};
};

struct WaiterKind {
  const char* name;
  std::function<std::unique_ptr<WaiterRig>()> make;
};

void PrintTo(const WaiterKind& kind, std::ostream* os) {
  *os << kind.name;
}

// What "at once" allows a real wait; a fake one takes no time at all.
constexpr double kAtOnce = 0.05;
// How late a real wait may wake past its timeout on a loaded machine.
constexpr double kLate = 0.5;

class WaiterContract : public ::testing::TestWithParam<WaiterKind> {
 protected:
  void SetUp() override {
    rig_ = GetParam().make();
    ASSERT_TRUE(rig_->ready());
  }

  void ExpectAtOnce(double took, const std::string& what) {
    if (rig_->exact())
      EXPECT_EQ(took, 0.0) << what;
    else
      EXPECT_LT(took, kAtOnce) << what;
  }
  // With nothing waiting: the whole timeout (exactly, for the fake), however long.
  void ExpectTimeout(double took, double timeout, const std::string& what) {
    double due = timeout <= 0 ? 0 : timeout;
    if (rig_->exact()) {
      EXPECT_NEAR(took, due, 1e-6) << what;
    } else {
      EXPECT_GE(took, due - 0.001) << what;
      EXPECT_LT(took, due + kLate) << what;
    }
  }

  std::unique_ptr<WaiterRig> rig_;
};

TEST_P(WaiterContract, AByteWaitingEndsTheWaitAtOnceAndStaysToBeRead) {
  WaiterRig& r = *rig_;
  r.SendByte('x');
  for (double timeout : {1.0, 30.0}) {
    double took = r.Measure([&] { r.waiter().WaitForInput(&r.line(), &r.keyboard(), timeout); });
    ExpectAtOnce(took, "with the keyboard, timeout " + std::to_string(timeout));
    took = r.Measure([&] { r.waiter().WaitForInput(&r.line(), nullptr, timeout); });
    ExpectAtOnce(took, "without a keyboard, timeout " + std::to_string(timeout));
  }
  EXPECT_EQ(r.line().ReadByte(), 'x');
  EXPECT_EQ(r.line().ReadByte(), -1);
}

// The input loop checks the carrier before it waits, and that check reads whatever has just
// arrived into the line's own buffer, where the descriptor no longer shows it.
TEST_P(WaiterContract, AByteTheLineAlreadyHoldsEndsTheWaitAtOnce) {
  WaiterRig& r = *rig_;
  r.SendByte('y');
  ASSERT_TRUE(r.line().CarrierPresent());
  for (Keyboard* keyboard : {&r.keyboard(), static_cast<Keyboard*>(nullptr)}) {
    double took = r.Measure([&] { r.waiter().WaitForInput(&r.line(), keyboard, 30.0); });
    ExpectAtOnce(took, keyboard ? "with the keyboard" : "without a keyboard");
  }
  EXPECT_EQ(r.line().ReadByte(), 'y');
}

TEST_P(WaiterContract, AKeyWaitingEndsTheWaitAtOnce) {
  WaiterRig& r = *rig_;
  r.PressKey();
  double took = r.Measure([&] { r.waiter().WaitForInput(&r.line(), &r.keyboard(), 1.0); });
  ExpectAtOnce(took, "with the line");
  took = r.Measure([&] { r.waiter().WaitForInput(nullptr, &r.keyboard(), 1.0); });
  ExpectAtOnce(took, "without a line");
}

TEST_P(WaiterContract, NothingWaitingEndsTheWaitByTheWholeTimeout) {
  WaiterRig& r = *rig_;
  struct Case {
    double timeout;
    bool line, keyboard;
  } cases[] = {
      {0.05, true, true}, {0.2, true, true}, {0.05, false, false}, {0.1, true, false},
      {0.1, false, true}, {0, true, true},   {-1, true, true},     {0, false, false},
      {1.5, true, true},  // the one wait that costs real time: longer than a second
  };
  for (const Case& c : cases) {
    double took = r.Measure([&] {
      r.waiter().WaitForInput(c.line ? &r.line() : nullptr, c.keyboard ? &r.keyboard() : nullptr,
                              c.timeout);
    });
    ExpectTimeout(took, c.timeout,
                  "timeout " + std::to_string(c.timeout) + (c.line ? " line" : " no line") +
                      (c.keyboard ? " keyboard" : " no keyboard"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Waiters, WaiterContract,
    ::testing::Values(WaiterKind{"Poll", [] { return std::make_unique<PollRig>(); }},
                      WaiterKind{"Fake", [] { return std::make_unique<FakeRig>(); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct Idle {
  double wall, cpu;
  int passes;
};

// Waits like the door's input loop, with nothing arriving, for `seconds` of real time.
Idle WaitIdle(double seconds, double perPass) {
  int fds[2], keys[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
  socketpair(AF_UNIX, SOCK_STREAM, 0, keys);
  FdLine line(fds[0], fds[0], FdLine::Kind::kDescriptor, true);
  KeyFd keyboard(keys[0]);
  PollWaiter waiter;
  double start = MonotonicSeconds(), cpu = CpuSeconds();
  int passes = 0;
  while (MonotonicSeconds() - start < seconds) {
    if (line.BytesWaiting() > 0 || !line.CarrierPresent()) break;
    waiter.WaitForInput(&line, &keyboard, perPass);
    ++passes;
  }
  Idle r{MonotonicSeconds() - start, CpuSeconds() - cpu, passes};
  close(fds[1]);
  close(keys[0]);
  close(keys[1]);
  return r;
}

TEST(PollWaiterTest, IdleWaitBlocksInsteadOfSpinning) {
  Idle r = WaitIdle(0.4, 0.2);
  EXPECT_LE(r.passes, 3) << "each pass must block for its whole timeout";
  EXPECT_LT(r.cpu, 0.05 * r.wall + 0.01) << r.cpu << " s CPU in " << r.wall << " s";
}

TEST(PollWaiterTest, AByteOrAKeyEndsTheWaitAtOnce) {
  int fds[2], keys[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, keys), 0);
  FdLine line(fds[0], fds[0], FdLine::Kind::kDescriptor, true);
  KeyFd keyboard(keys[0]);
  PollWaiter waiter;
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  double start = MonotonicSeconds();
  waiter.WaitForInput(&line, &keyboard, 30);
  EXPECT_LT(MonotonicSeconds() - start, 0.5);
  EXPECT_EQ(line.ReadByte(), 'x');
  ASSERT_EQ(write(keys[1], "k", 1), 1);
  start = MonotonicSeconds();
  waiter.WaitForInput(&line, &keyboard, 30);
  EXPECT_LT(MonotonicSeconds() - start, 0.5);
  // A caller who hangs up wakes the wait too.
  close(fds[1]);
  char drain;
  ASSERT_EQ(read(keys[0], &drain, 1), 1);
  start = MonotonicSeconds();
  waiter.WaitForInput(&line, nullptr, 30);
  EXPECT_LT(MonotonicSeconds() - start, 0.5);
  EXPECT_FALSE(line.CarrierPresent());
  close(keys[1]);
}

// A source's own time-out (the monitor closing a connection that says nothing) shortens the
// wait; a source without one leaves it whole.
TEST(PollWaiterTest, ASourcesOwnTimeOutEndsTheWait) {
  struct Timed : WaitSource {
    double due;
    int after = 0;
    explicit Timed(double d) : due(d) {}
    void BeforeWait(std::vector<WaitFd>*) override {}
    void AfterWait(std::span<const WaitFd>) override { ++after; }
    double SecondsUntilDue() const override { return due; }
  };
  for (double due : {0.15, -1.0}) {
    Timed source(due);
    PollWaiter waiter;
    waiter.Watch(&source);
    const double start = MonotonicSeconds();
    waiter.WaitForInput(nullptr, nullptr, 0.4);
    const double took = MonotonicSeconds() - start;
    const double expected = due < 0 ? 0.4 : due;
    EXPECT_GE(took, expected - 0.001) << due;
    EXPECT_LT(took, expected + kLate / 2) << due;
    EXPECT_EQ(source.after, 1);
  }
}

// The figure for the record: run with --gtest_also_run_disabled_tests.
TEST(PollWaiterTest, DISABLED_MeasureIdleCpu) {
  Idle r = WaitIdle(3.0, 0.5);
  std::printf("idle wait: %.3f s real, %.6f s CPU (%.4f%%), %d passes\n", r.wall, r.cpu,
              100.0 * r.cpu / r.wall, r.passes);
  EXPECT_LT(r.cpu / r.wall, 0.01);
}

}  // namespace
}  // namespace zendaro
