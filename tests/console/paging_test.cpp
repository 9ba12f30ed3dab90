/*
 * Plays a text file to a scripted caller and checks the bytes that reach the line. The builders at
 * the top spell out the expected stream, so a case reads as lines, prompts and a closing pause in
 * order. Files and answers are put in place before the call, because the display reads them as it
 * goes. TakeOutput also empties the record, which lets one test look at two displays apart.
 */
#include "console/paging.h"

#include <gtest/gtest.h>

#include "support/door_fixture.h"

namespace zendaro::test {
namespace {

// What a caller without colour receives (30 minutes left, no time passing).
std::string Shown(int from, int to) {
  std::string out;
  for (int k = from; k <= to; ++k) out += "line " + std::to_string(k) + "\r\n\r";
  return out;
}
// The typed text comes back as echo. The first \r after it is the echoed Enter; the \r\n\r behind
// that is the line end the door adds itself.
std::string More(const std::string& typed) {
  return "\r\n\r\\ 30 min. left \\ More: (H)elp? " + typed + "\r\r\n\r";
}
// Centred by its length: with the word Enter the text has 36 characters, so 22 blanks go before
// it.
std::string Pause() {
  return "\r\n\r" + std::string(22, ' ') + "Please press ( Enter ) to continue? \r\r\n\r";
}
const std::string kHelp =
    "\r\n\r"
    "\"N\" will end the text display.\r\n\r"
    "\"NS\" will display text in non-stop mode.\r\n\r"
    "(Enter) or \"Y\" will display another 22 lines of text before a pause.\r\n\r";

std::string FileOf(int lines, const std::string& end = "\r\n") {
  std::string text;
  for (int k = 1; k <= lines; ++k) text += "line " + std::to_string(k) + end;
  return text;
}

TEST(Paging, ShowTextFilePausesEvery22Lines) {
  struct Case {
    const char* name;
    int lines;
    std::string typed;  // every answer, CR ended
    std::string expected;
  } cases[] = {
      {"empty file", 0, "\r", Pause()},
      {"short file", 3, "\r", Shown(1, 3) + Pause()},
      {"exactly 22", 22, "\r\r", Shown(1, 22) + More("") + Pause()},
      {"45 with Enter", 45, "\r\r\r",
       Shown(1, 22) + More("") + Shown(23, 44) + More("") + Shown(45, 45) + Pause()},
      {"ns goes non-stop", 70, "ns\r\r", Shown(1, 22) + More("ns") + Shown(23, 70) + Pause()},
      {"N with spaces stops", 45, " N \r\r", Shown(1, 22) + More(" N ") + Pause()},
      {"no is not n", 30, "no\r\r", Shown(1, 22) + More("no") + Shown(23, 30) + Pause()},
      {"N O is not n", 30, "N O\r\r", Shown(1, 22) + More("N O") + Shown(23, 30) + Pause()},
      {"y goes on", 30, "y\r\r", Shown(1, 22) + More("y") + Shown(23, 30) + Pause()},
      {"help, then the prompt again; the count is kept", 45, " h \r\r\r\r",
       Shown(1, 22) + More(" h ") + kHelp + More("") + Shown(23, 44) + More("") + Shown(45, 45) +
           Pause()},
  };
  for (const Case& c : cases) {
    DoorFixture f;
    f.Remote(false);
    f.files.Put("ZENDARO.INS", FileOf(c.lines));
    f.line.Type(c.typed);
    ShowTextFile(*f.door, "ZENDARO.INS");
    EXPECT_EQ(f.TakeOutput(), c.expected) << c.name;
    // Input left over would mean fewer prompts than the case has answers.
    EXPECT_TRUE(f.line.input.empty()) << c.name;
    EXPECT_FALSE(f.door->paging.StopRequested) << c.name;
  }
}

// CR LF has to count as one end, or empty lines would appear between the others; two ends in a row
// do keep their empty line.
TEST(Paging, LineEndsOfEveryKind) {
  struct Case {
    std::string contents;
    std::string expected;
  } cases[] = {
      {FileOf(3, "\r\n"), Shown(1, 3)},
      {FileOf(3, "\r"), Shown(1, 3)},
      {FileOf(3, "\n"), Shown(1, 3)},
      {"line 1\r\nline 2\rline 3\nline 4", Shown(1, 4)},               // mixed, no end on the last
      {"a\r\n\r\nb\n\nc", "a\r\n\r\r\n\rb\r\n\r\r\n\rc\r\n\r"},        // empty lines kept
      {"\r\n\x1b[1;31mred\x8E\r\n", "\r\n\r\x1b[1;31mred\x8E\r\n\r"},  // bytes go as they are
  };
  for (const Case& c : cases) {
    DoorFixture f;
    f.Remote(false);
    f.files.Put("T", c.contents);
    f.line.Type("\r");
    ShowTextFile(*f.door, "T");
    EXPECT_EQ(f.TakeOutput(), c.expected + Pause());
  }
}

TEST(Paging, FlagsAreResetAtTheStartAndNonStopOutlivesTheDisplay) {
  DoorFixture f;
  f.Remote(false);
  f.files.Put("T", FileOf(25));
  f.line.Type("ns\r\r");
  ShowTextFile(*f.door, "T");
  EXPECT_TRUE(f.door->paging.NonStop);
  // The count starts again at the prompt and runs on in non-stop mode: 25 - 22 = 3.
  EXPECT_EQ(f.door->paging.LinesShown, 3);

  f.door->paging.StopRequested = true;
  f.line.Type("\r\r");
  f.TakeOutput();
  ShowTextFile(*f.door, "T");
  // With NonStop carried over the prompt would be missing here, and with StopRequested the text.
  EXPECT_EQ(f.TakeOutput(), Shown(1, 22) + More("") + Shown(23, 25) + Pause());
  EXPECT_FALSE(f.door->paging.NonStop);
}

TEST(Paging, MissingFileFailsInItsSection) {
  DoorFixture f;
  f.Remote(false);
  try {
    ShowTextFile(*f.door, "ZENDARO.INS");
    FAIL() << "no failure";
  } catch (const DoorFailure& failure) {
    EXPECT_EQ(failure.code, 53);
    EXPECT_EQ(f.door->failure.failLocation, 10420);
  }
  EXPECT_EQ(f.TakeOutput(), "");
}

TEST(Paging, LinesAreCyan) {
  DoorFixture f;
  f.Remote(true);
  f.files.Put("T", "one\r\ntwo\r\n");
  f.line.Type("\r");
  ShowTextFile(*f.door, "T");
  const std::string cyan = "\x1b[1;36m";
  const std::string out = f.TakeOutput();
  // Seven bytes of colour code and six of text, twice: 26 bytes. The pause behind them has colours
  // of its own.
  EXPECT_EQ(out.substr(0, 2 * (cyan.size() + 6)), cyan + "one\r\n\r" + cyan + "two\r\n\r");
}

TEST(Paging, MorePromptColours) {
  DoorFixture f;
  f.Remote(true);
  f.line.Type("x\r");
  MorePrompt(*f.door);
  const std::string white = "\x1b[1;37m", green = "\x1b[1;32m", yellow = "\x1b[1;33m",
                    red = "\x1b[1;31m", magenta = "\x1b[1;35m";
  EXPECT_EQ(f.TakeOutput(), green + "\r\n\r" + white + "\\" + green + " 30 min." + white +
                                " left \\ " + yellow + "More: (" + red + "H" + yellow + ")elp? " +
                                magenta + "x" + magenta + "\r" + "\r\n\r");
  // "x" is no known answer, so neither flag changes and a display would go on.
  EXPECT_FALSE(f.door->paging.NonStop);
  EXPECT_FALSE(f.door->paging.StopRequested);
}

}  // namespace
}  // namespace zendaro::test
