// The fault doubles other tests sweep with: they must fail exactly what they are told to.
#include <gtest/gtest.h>

#include <cerrno>

#include "base/failure.h"
#include "support/failure_code.h"
#include "support/fakes.h"
#include "support/line_fakes.h"

namespace zendaro::test {
namespace {

// Checks the wrappers that inject faults into a fake file store and a fake line. Each test sets
// the wrapper's fault fields before the first operation, works through the wrapper, then looks at
// the inner fake to see what got through. File faults are read as a code from FailureCodeOf; a
// failed line write shows as a short count with error set.
TEST(FaultyFilesTest, FailsTheNthOperationOnce) {
  FakeFiles fake;
  fake.Put("LOG", "abc");
  FaultyFiles files(fake);
  files.failAt = 3;
  auto f = files.Open("LOG", OpenMode::kReadWrite);              // 1
  EXPECT_EQ(f->ReadAt(0, 3), "abc");                             // 2
  EXPECT_EQ(FailureCodeOf([&] { f->Append("d"); }), kDiskFull);  // 3: ENOSPC
  EXPECT_EQ(fake.Get("LOG"), "abc") << "a failed operation does nothing";
  f->Append("e");  // 4
  EXPECT_EQ(fake.Get("LOG"), "abce");
  // The failed append counts as an operation too; the direct looks at fake do not.
  EXPECT_EQ(files.operations, 4);
  EXPECT_EQ(files.failures, 1);
}

TEST(FaultyFilesTest, FailsForGoodFromTheNth) {
  FakeFiles fake;
  FaultyFiles files(fake);
  files.failAt = 2;
  files.forGood = true;
  files.failErrno = EACCES;
  auto f = files.Open("NEW", OpenMode::kReadWriteCreate);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(FailureCodeOf([&] { f->Length(); }), kPermissionDenied);
  // The handle and the store share one count: the open was operation 1, the three Length calls 2
  // to 4, and this is 5, so four fail.
  EXPECT_EQ(FailureCodeOf([&] { files.Open("OTHER", OpenMode::kAppend); }), kPermissionDenied);
  EXPECT_FALSE(fake.Has("OTHER")) << "a failed open creates nothing";
  EXPECT_EQ(files.failures, 4);
}

TEST(FaultyFilesTest, FailsEveryOperationOnOnePath) {
  FakeFiles fake;
  // The file exists, so the open below can fail only through the injected fault, not for a missing
  // file.
  fake.Put("ZENUSERS", std::string(36, ' '));
  FaultyFiles files(fake);
  files.failPath = "ZENUSERS";
  files.failErrno = EIO;
  EXPECT_EQ(FailureCodeOf([&] { files.Open("ZENUSERS", OpenMode::kRead); }), kDiskMediaError);
  auto other = files.Open("ZENDARO.LOG", OpenMode::kAppend);
  other->Append("line\r\n");
  EXPECT_EQ(fake.Get("ZENDARO.LOG"), "line\r\n");
}

TEST(FaultyFilesTest, SweepReachesARunWithoutTheFault) {
  // The pattern the visit sweeps use: fail operation 1, 2, ... until a run gets through.
  auto run = [](Files& files) {
    auto f = files.Open("F", OpenMode::kReplace);
    f->Append("a");
    f->Append("b");
    return f->Length();
  };
  int n = 1;
  for (;; ++n) {
    // A fresh fake and count each round, so operation n means the same step every time.
    FakeFiles fake;
    FaultyFiles files(fake);
    files.failAt = n;
    int code = FailureCodeOf([&] { run(files); });
    // The sweep ends on the failure count, not the code, so a fault that run swallowed would not
    // pass for a clean run.
    if (files.failures == 0) {
      EXPECT_EQ(code, 0);
      break;
    }
    EXPECT_EQ(code, kDiskFull) << "operation " << n;
    ASSERT_LT(n, 10);
  }
  EXPECT_EQ(n, 5);  // open, two appends, length, then a clean run
}

TEST(FaultyLineTest, FailsAWriteAfterSomeBytes) {
  FakeLine fake;
  FaultyLine line(fake);
  line.failAfterBytes = 5;
  line.failCount = 1;
  int error = 0;
  EXPECT_EQ(line.Write("abc", &error), 3u);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(line.Write("defgh", &error), 2u);  // "de" went, then the fault
  EXPECT_EQ(error, kDeviceIoError);
  EXPECT_EQ(fake.output, "abcde");
  // Cleared by hand, so the check after the next write does not see the old fault.
  error = 0;
  EXPECT_EQ(line.Write("fgh", &error), 3u) << "failCount 1: the next write goes through";
  EXPECT_EQ(error, 0);
  EXPECT_EQ(fake.output, "abcdefgh");
  EXPECT_EQ(line.failures, 1);
}

TEST(FaultyLineTest, FailsForGoodWithPartialBytes) {
  FakeLine fake;
  FaultyLine line(fake);
  line.failAfterBytes = 0;
  // A negative count does not run out: with no bytes allowed first, each write fails after letting
  // its one partial byte through.
  line.failCount = -1;
  line.partialBytes = 1;
  int error = 0;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(line.Write("xy", &error), 1u);
  EXPECT_EQ(fake.output, "xxx");
  EXPECT_EQ(line.failures, 3);
}

TEST(FaultyLineTest, DropsTheCarrierAfterSomeBytesAndSendsNoMore) {
  FakeLine fake;
  FaultyLine line(fake);
  line.dropCarrierAfterBytes = 4;
  int error = 0;
  EXPECT_EQ(line.Write("ab", &error), 2u);
  EXPECT_TRUE(line.CarrierPresent());
  // Only "cd" fits under the limit of 4, yet the full count comes back and error stays 0, so
  // CarrierPresent is what reveals the loss.
  EXPECT_EQ(line.Write("cdef", &error), 4u) << "carrier loss reports every byte written";
  EXPECT_FALSE(line.CarrierPresent());
  EXPECT_EQ(line.Write("later", &error), 5u);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(fake.output, "abcd") << "nothing reaches the caller past the drop";
  EXPECT_TRUE(fake.carrier) << "the inner line is left alone";
}

}  // namespace
}  // namespace zendaro::test
