// The door's wait blocks in poll(): an idle node costs next to no CPU, and a byte or a key
// ends the wait at once.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/posix_line.h"
#include "platform/waiter.h"

namespace zendaro {
namespace {

double Monotonic() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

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
  double start = Monotonic(), cpu = CpuSeconds();
  int passes = 0;
  while (Monotonic() - start < seconds) {
    if (line.BytesWaiting() > 0 || !line.CarrierPresent()) break;
    waiter.WaitForInput(&line, &keyboard, perPass);
    ++passes;
  }
  Idle r{Monotonic() - start, CpuSeconds() - cpu, passes};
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
  double start = Monotonic();
  waiter.WaitForInput(&line, &keyboard, 30);
  EXPECT_LT(Monotonic() - start, 0.5);
  EXPECT_EQ(line.ReadByte(), 'x');
  ASSERT_EQ(write(keys[1], "k", 1), 1);
  start = Monotonic();
  waiter.WaitForInput(&line, &keyboard, 30);
  EXPECT_LT(Monotonic() - start, 0.5);
  // A caller who hangs up wakes the wait too.
  close(fds[1]);
  char drain;
  ASSERT_EQ(read(keys[0], &drain, 1), 1);
  start = Monotonic();
  waiter.WaitForInput(&line, nullptr, 30);
  EXPECT_LT(Monotonic() - start, 0.5);
  EXPECT_FALSE(line.CarrierPresent());
  close(keys[1]);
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
