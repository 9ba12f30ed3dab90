// The serial device line over a pty: the settings it leaves on the tty, and carrier on a
// device without modem lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "base/failure.h"
#include "os/posix_line.h"
#include "support/pty_pair.h"

namespace zendaro {
namespace {

TEST(DeviceLineTest, OpensRawAtTheSpeedWithSevenDataBits) {
  test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  int slave = pty.HoldSlave();
  ASSERT_GE(slave, 0);
  termios before;
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  before.c_cflag |= CRTSCTS | PARENB | CSTOPB | HUPCL;
  before.c_iflag |= IXON | IXOFF;
  before.c_lflag |= ICANON | ECHO | ISIG;
  cfsetospeed(&before, B9600);
  cfsetispeed(&before, B9600);
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &before), 0);

  auto line = OpenDeviceLine(pty.slavePath(), 2400, 7);
  termios t;
  ASSERT_EQ(tcgetattr(slave, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B2400);
  EXPECT_EQ(cfgetispeed(&t), B2400);
  // A pty keeps CS8 whatever it is asked (its driver forces it); the settings asked for are
  // checked on their own below.
  EXPECT_FALSE(t.c_cflag & PARENB);
  EXPECT_FALSE(t.c_cflag & CSTOPB);
  EXPECT_FALSE(t.c_cflag & CRTSCTS);
  EXPECT_FALSE(t.c_cflag & HUPCL) << "closing must not drop the caller";
  EXPECT_TRUE(t.c_cflag & CLOCAL);
  EXPECT_TRUE(t.c_cflag & CREAD);
  EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP));
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
  EXPECT_FALSE(t.c_oflag & OPOST);
  EXPECT_FALSE(line->HasModemLines());

  // Closing gives the tty its settings back, less HUPCL.
  line->Close();
  ASSERT_EQ(tcgetattr(slave, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B9600);
  EXPECT_TRUE(t.c_lflag & ICANON);
  EXPECT_FALSE(t.c_cflag & HUPCL);
}

TEST(DeviceLineTest, SettingsAskedForSevenBitsNoParityOneStop) {
  termios base = {};
  base.c_cflag = CS8 | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL;
  base.c_iflag = IXON | IXOFF | IXANY | ICRNL | INPCK;
  base.c_lflag = ICANON | ECHO | ISIG;
  base.c_oflag = OPOST | ONLCR;
  cfsetospeed(&base, B9600);
  for (int bits : {7, 8}) {
    termios t = SerialSettings(base, 2400, bits);
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(bits == 7 ? CS7 : CS8));
    EXPECT_FALSE(t.c_cflag & (PARENB | CSTOPB | CRTSCTS | HUPCL));
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INPCK));
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(t.c_oflag & OPOST);
    EXPECT_EQ(cfgetospeed(&t), B2400);
    EXPECT_EQ(t.c_cc[VMIN], 1);
  }
  termios kept = SerialSettings(base, 0, 8);
  EXPECT_EQ(cfgetospeed(&kept), B9600);
}

TEST(DeviceLineTest, SpeedZeroKeepsTheTtySpeedAndEightBitsAreCs8) {
  test::PtyPair pty;
  int slave = pty.HoldSlave();
  termios t;
  ASSERT_EQ(tcgetattr(slave, &t), 0);
  cfsetospeed(&t, B38400);
  cfsetispeed(&t, B38400);
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &t), 0);
  auto line = OpenDeviceLine(pty.slavePath(), 0, 8);
  ASSERT_EQ(tcgetattr(slave, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B38400);
  EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
}

TEST(DeviceLineTest, MissingModemLinesMeanCarrierUntilTheMasterCloses) {
  test::PtyPair pty;
  auto line = OpenDeviceLine(pty.slavePath(), 19200, 8);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(line->CarrierPresent());
  line->RaiseDtr();  // nothing to raise on a pty; must not disturb anything
  EXPECT_TRUE(line->CarrierPresent());
  pty.CloseMaster();
  struct pollfd p = {line->PollFd(), POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 2000), 1) << "a hang-up wakes a waiting door";
  line->Polled(true);  // as the door's wait tells it
  EXPECT_FALSE(line->CarrierPresent());
}

TEST(DeviceLineTest, RatesTermiosCannotSetGoToTheNextStandardRate) {
  struct Case {
    long baud;
    speed_t expected;
  } cases[] = {
      {1, B50},         {300, B300},       {1200, B1200},       {2400, B2400},
      {7200, B9600},    {9600, B9600},     {14400, B19200},     {16800, B19200},
      {28800, B38400},  {31200, B38400},   {33600, B38400},     {57600, B57600},
      {64000, B115200}, {115200, B115200}, {4000000, B4000000}, {9000000, B4000000},
  };
  for (const auto& c : cases) EXPECT_EQ(TermiosSpeed(c.baud), c.expected) << c.baud;
}

// A host may hand the caller over on a terminal still in line mode: the door must get every
// key as typed (CR as CR, no echo of its own) and give the host its settings back.
TEST(DescriptorLineTest, TerminalInLineModeIsMadeRawAndRestoredAtClose) {
  test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  int fd = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios cooked;
  ASSERT_EQ(tcgetattr(fd, &cooked), 0);
  cooked.c_lflag |= ICANON | ECHO;
  cooked.c_iflag |= ICRNL;
  ASSERT_EQ(tcsetattr(fd, TCSANOW, &cooked), 0);
  int keep = ::dup(fd);  // the line owns and closes `fd`; this one reads the settings after
  PosixLineOpener opener;
  auto line = opener.Open(LineSettings{"fd:" + std::to_string(fd), 0, 8});
  termios now;
  ASSERT_EQ(tcgetattr(keep, &now), 0);
  EXPECT_EQ(now.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_EQ(now.c_iflag & ICRNL, 0u);
  pty.WriteMaster("y\r");
  std::string got;
  for (int i = 0; i < 200 && got.size() < 2; ++i) {
    struct pollfd p = {line->PollFd(), POLLIN, 0};
    if (poll(&p, 1, 10) >= 0) line->Polled(p.revents != 0);
    while (line->BytesWaiting() > 0) got.push_back(static_cast<char>(line->ReadByte()));
  }
  EXPECT_EQ(got, "y\r");
  line->Close();
  ASSERT_EQ(tcgetattr(keep, &now), 0);
  EXPECT_NE(now.c_lflag & ICANON, 0u);
  EXPECT_NE(now.c_iflag & ICRNL, 0u);
  ::close(keep);
}

// A terminal handed over blocking: the line's reads and writes never wait on it (a stuck one
// gives up after the stuck time), and the host's own descriptor keeps its flags.
TEST(DescriptorLineTest, ABlockingTerminalNeverBlocksTheLineAndKeepsItsFlags) {
  test::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  int fd = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  const int flags = fcntl(fd, F_GETFL);
  ASSERT_EQ(flags & O_NONBLOCK, 0);
  {
    FdLine line(fd, fd, FdLine::Kind::kDescriptor, false);
    line.MakeTerminalRaw(fd);
    EXPECT_EQ(line.BytesWaiting(), 0u) << "nothing sent: the read must not wait";
    line.SetStuckSeconds(0.05);
    std::string big(8 << 20, 'y');
    int error = 0;
    size_t n = line.Write(big, &error);
    EXPECT_GT(n, 0u);
    EXPECT_LT(n, big.size());
    EXPECT_EQ(error, kDeviceIoError);
    EXPECT_EQ(fcntl(fd, F_GETFL), flags);
    line.Close();
  }
  EXPECT_EQ(fcntl(fd, F_GETFL), flags) << "the host's descriptor is left open and as it was";
  ::close(fd);
}

}  // namespace
}  // namespace zendaro
