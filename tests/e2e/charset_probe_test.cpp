// CallerCharset = auto on the built door: a terminal that answers the question (tmux, UTF-8)
// gets UTF-8, and a raw socket client that never answers gets code page 437 after a second,
// with exactly the question and its clearing before the first screen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "env/clock.h"
#include "os/system_clock.h"
#include "support/door_directory.h"
#include "support/door_wait.h"
#include "support/host_drop_file_text.h"
#include "support/pty_door.h"
#include "support/run_program.h"
#include "support/sample_drop_file.h"
#include "support/tmux_terminal.h"

namespace zendaro::test {
namespace {

using testing::HasSubstr;
using testing::Not;

const char* const kConfig = "none\r\nno\r\nno\r\n";

TEST(CharsetProbeEndToEnd, ATerminalThatAnswersGetsUtf8) {
  if (TmuxTerminal::Program().empty()) GTEST_SKIP() << "tmux is not installed (make deps)";
  DoorDirectory dir;
  WriteAnnLeesVisit(dir, kConfig, "COM1 = stdio\r\nCallerCharset = auto\r\n");
  TmuxTerminal term(dir.path());
  ASSERT_TRUE(term.Start(dir.path(), {ZENDARO_BINARY, "PCBOARD.SYS"}, 80, 25));
  // The Enter arrow's box lines, as a UTF-8 terminal shows them only when sent in UTF-8.
  ASSERT_TRUE(term.WaitFor("<\u2500\u2500\u2518", kWait)) << term.Screen();
  EXPECT_THAT(term.Screen(), Not(HasSubstr("\u00e9"))) << term.Screen();  // the question's é
  term.Keys({"C-c"});  // raw mode: only a byte for the door, which goes on waiting
}

TEST(CharsetProbeEndToEnd, AClientThatNeverAnswersGetsCodePage437AfterASecond) {
  DoorDirectory dir;
  dir.Write("ZENDARO", kConfig);
  dir.Write("ZENDARO.INI", "CallerCharset = auto\r\nTelnet = no\r\n");
  dir.Write("door32.sys", HostFileText({"2", "3", "38400", "Harbour", "17", "Ann Lee", "", "30",
                                        "30", "1", "4"}));
  PtyDoor door(PtyDoor::Mode::kSocket);
  const double start = MonotonicSeconds();
  ASSERT_TRUE(door.Start(dir.path(), {"door32.sys"}, {"PATH=/usr/bin:/bin"}));
  ASSERT_TRUE(door.Expect(") to continue? ", kWait)) << door.Output();
  EXPECT_GE(MonotonicSeconds() - start, 1.0);
  // Everything before the first screen's form feed: the question, then the row cleared.
  const std::string& out = door.Output();
  const size_t firstScreen = out.find('\f');
  ASSERT_NE(firstScreen, std::string::npos) << out;
  EXPECT_EQ(out.substr(0, firstScreen + 1),
            "\r\xC3\xA9\x1b[6n"
            "\r\x1b[K"
            "\f");
  EXPECT_THAT(out, HasSubstr(" <\xC4\xC4\xD9 "));  // the Enter arrow in code page 437
  door.HangUp();
  EXPECT_EQ(door.WaitExit(kWait), 0);
}

}  // namespace
}  // namespace zendaro::test
