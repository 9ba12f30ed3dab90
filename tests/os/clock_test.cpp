// One contract for the clock, run against the system clock and the fake.
#include "env/clock.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <regex>
#include <thread>

#include "os/system_clock.h"
#include "support/fakes.h"

namespace zendaro {
namespace {

// Checks clock readings and the texts and numbers computed from them. The typed tests run for both
// clock types on a default-built clock_, so they assert only what holds at an unknown time of day.
// Exact values come from a TimeOfDay filled by hand, or from a FakeClock placed with Set or
// SetDate and moved by Advance.
template <typename C>
class ClockContract : public ::testing::Test {
 protected:
  C clock_;
};

using Clocks = ::testing::Types<SystemClock, test::FakeClock>;
TYPED_TEST_SUITE(ClockContract, Clocks);

TYPED_TEST(ClockContract, FieldsAreInRangeAndTextsHaveTheirForms) {
  TimeOfDay t = this->clock_.Now();
  EXPECT_GE(t.year, 1980);
  EXPECT_TRUE(t.month >= 1 && t.month <= 12) << t.month;
  EXPECT_TRUE(t.day >= 1 && t.day <= 31) << t.day;
  EXPECT_TRUE(t.hour >= 0 && t.hour <= 23) << t.hour;
  EXPECT_TRUE(t.minute >= 0 && t.minute <= 59) << t.minute;
  EXPECT_TRUE(t.second >= 0 && t.second <= 59) << t.second;
  EXPECT_TRUE(t.millisecond >= 0 && t.millisecond <= 999) << t.millisecond;
  double s = SecondsSinceMidnight(t);
  EXPECT_GE(s, 0.0);
  EXPECT_LT(s, 86400.0);
  EXPECT_TRUE(std::regex_match(DateText(t), std::regex(R"(\d\d-\d\d-\d\d\d\d)"))) << DateText(t);
  EXPECT_TRUE(std::regex_match(TimeText(t), std::regex(R"(\d\d:\d\d:\d\d)"))) << TimeText(t);
  EXPECT_EQ(HourMinuteText(t), TimeText(t).substr(0, 5));
  EXPECT_EQ(std::stoi(DateText(t).substr(0, 2)), t.month);
  EXPECT_EQ(std::stoi(TimeText(t).substr(6, 2)), t.second);
}

// The two readings may straddle midnight, so they are compared through ElapsedSeconds and not
// directly. A small step back taken for a midnight would come out near 86400, which the 60-second
// bound catches.
TYPED_TEST(ClockContract, ReadingsDoNotGoBackWithinADay) {
  double first = SecondsSinceMidnight(this->clock_.Now());
  double second = SecondsSinceMidnight(this->clock_.Now());
  EXPECT_GE(ElapsedSeconds(first, second), 0.0);
  EXPECT_LT(ElapsedSeconds(first, second), 60.0);
}

// A pause the host's stop may cut short: the whole pause while its descriptor stays quiet, and
// an end as soon as it polls readable.
TEST(SystemClockTest, APauseEndsWhenItsDescriptorWakes) {
  SystemClock clock;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  auto took = [&](double seconds, int fd) {
    const double start = MonotonicSeconds();
    clock.PauseUnlessWoken(seconds, fd);
    return MonotonicSeconds() - start;
  };
  EXPECT_GE(took(0.2, -1), 0.199);
  EXPECT_GE(took(0.2, fds[0]), 0.199);
  // The 100 ms may begin before took reads its start time, so the pause can measure a little under
  // 0.1; hence the 0.09 below.
  std::thread stop([&] {
    poll(nullptr, 0, 100);
    ASSERT_EQ(write(fds[1], "s", 1), 1);
  });
  const double cut = took(10, fds[0]);
  stop.join();
  EXPECT_GE(cut, 0.09);
  EXPECT_LT(cut, 1.0);
  // The byte is not read out of the pipe here, and this passes only if the earlier pause left it
  // there too.
  EXPECT_LT(took(10, fds[0]), 0.05);  // still readable: no pause at all
  close(fds[0]);
  close(fds[1]);
}

TEST(ClockTextTest, Forms) {
  TimeOfDay t;
  t.year = 1989;
  t.month = 6;
  t.day = 1;
  t.hour = 9;
  t.minute = 5;
  t.second = 7;
  t.millisecond = 459;
  EXPECT_EQ(DateText(t), "06-01-1989");
  EXPECT_EQ(TimeText(t), "09:05:07");
  EXPECT_EQ(HourMinuteText(t), "09:05");
  EXPECT_DOUBLE_EQ(SecondsSinceMidnight(t), 9 * 3600 + 5 * 60 + 7.459);
  // 7.459 s is cut to 7.45, not rounded to 7.46. Floats of this size lie 1/512 apart and the check
  // allows four steps, about 0.0078, so .459 and .46 would both fail.
  EXPECT_FLOAT_EQ(CardClockValue(t), 32707.45f);  // hundredths, not milliseconds
}

TEST(ClockTextTest, ElapsedAcrossMidnight) {
  EXPECT_DOUBLE_EQ(ElapsedSeconds(86399.5, 0.5), 1.0);
  EXPECT_DOUBLE_EQ(ElapsedSeconds(86000.0, 400.0), 800.0);
  EXPECT_DOUBLE_EQ(ElapsedSeconds(100.0, 160.0), 60.0);
  EXPECT_DOUBLE_EQ(ElapsedSeconds(100.0, 100.0), 0.0);

  test::FakeClock clock;
  clock.Set(23, 59, 59, 500);
  double before = SecondsSinceMidnight(clock.Now());
  // Taken before the advance; day + 1 holds only while the fake's starting date is not the last of
  // its month.
  int day = clock.Now().day;
  clock.Advance(1.0);
  EXPECT_EQ(TimeText(clock.Now()), "00:00:00");
  EXPECT_EQ(clock.Now().millisecond, 500);
  EXPECT_EQ(clock.Now().day, day + 1);
  EXPECT_DOUBLE_EQ(ElapsedSeconds(before, SecondsSinceMidnight(clock.Now())), 1.0);
}

TEST(FakeClockTest, MidnightMovesTheCalendarOn) {
  struct Case {
    int month, day, year;
    const char* next;
  } cases[] = {
      {6, 1, 1989, "06-02-1989"},  {6, 30, 1989, "07-01-1989"}, {12, 31, 1989, "01-01-1990"},
      {2, 28, 1989, "03-01-1989"}, {2, 28, 1992, "02-29-1992"}, {2, 28, 1900, "03-01-1900"},
      {2, 28, 2000, "02-29-2000"},
  };
  for (const auto& c : cases) {
    test::FakeClock clock;
    clock.SetDate(c.month, c.day, c.year);
    clock.Set(23, 59, 0);
    // Crosses midnight by 30 seconds. The February rows cover the century rule: 2000 divides by
    // 400 and has a 29th, 1900 does not.
    clock.Advance(90);
    EXPECT_EQ(DateText(clock.Now()), c.next);
    EXPECT_EQ(TimeText(clock.Now()), "00:00:30");
  }
}

}  // namespace
}  // namespace zendaro
