/*
 * Checks the small prompts that questions are built from, then the question that joins them: an
 * optional time tag, coloured pieces of text, the default marker and a closing text, followed by a
 * reply cut down to one character. Typed input is queued first, and the exact bytes sent are
 * compared, colour codes included. Where a long echo follows, just the start is compared.
 */
#include "console/prompts.h"

#include <gtest/gtest.h>

#include "console/input.h"
#include "support/console_test_helpers.h"

namespace zendaro::test {
namespace {

// Six bytes, one fewer than " Enter " in the plain form, which shifts the centred prompt by a
// column.
const std::string kArrow = " <\xC4\xC4\xD9 ";

// Leading blanks are skipped, the first character is kept in lower case and the rest dropped. A
// blank reply becomes empty, and a byte such as \x8E passes unchanged.
TEST(Prompts, NormaliseReply) {
  struct Case {
    const char* reply;
    const char* normalised;
  } cases[] = {
      {"  Yes", "y"},     {"No thanks", "n"}, {"    ", ""},      {"", ""},
      {"5 dollars", "5"}, {"S", "s"},         {" \x8E", "\x8E"}, {"?x", "?"},
  };
  DoorFixture f;
  for (const Case& c : cases) {
    f.door->console.Reply = c.reply;
    EXPECT_EQ(NormaliseReply(*f.door), c.normalised) << c.reply;
    EXPECT_EQ(f.door->console.Reply, c.normalised);
  }
}

// Halves round to the even minute: 750 seconds are 12.5 and give 12, 810 are 13.5 and give 14, 30
// give 0 and 90 give 2. A blank holds the place of the sign, which -40 seconds fill with "-1".
TEST(Prompts, TimeLeftTag) {
  struct Case {
    float secondsLeft;
    const char* number;
  } cases[] = {
      {750, " 12"}, {810, " 14"}, {29, " 0"}, {-40, "-1"},
      {30, " 0"},   {90, " 2"},   {0, " 0"},  {5999, " 100"},
  };
  for (const Case& c : cases) {
    DoorFixture f;
    f.Remote(true);
    f.door->session.SecondsLeft = c.secondsLeft;
    ShowTimeLeftTag(*f.door);
    EXPECT_EQ(f.TakeOutput(), kWhite + "\\" + kGreen + c.number + " min." + kWhite + " left \\ ")
        << c.secondsLeft;
    EXPECT_FLOAT_EQ(MinutesLeft(*f.door), std::stof(c.number));
  }
}

TEST(Prompts, DefaultChoice) {
  DoorFixture f;
  f.Remote(true);
  ShowDefaultChoice(*f.door);
  EXPECT_EQ(f.TakeOutput(), kCyan + "(" + kRed + kArrow + kCyan + ")");

  DoorFixture plain;
  plain.Remote(false);
  ShowDefaultChoice(*plain.door);
  EXPECT_EQ(plain.TakeOutput(), "( Enter )");
}

TEST(Prompts, WaitForEnterIsCentred) {
  {
    DoorFixture f;
    f.Remote(true);
    f.line.Type(std::string(300, 'q') + "\r");  // any line ends it, the full one included
    WaitForEnter(*f.door);
    std::string out = f.TakeOutput();
    std::string head = kGreen + "\r\n\r" + kYellow + std::string(23, ' ') + "Please press (" +
                       kRed + kArrow + kYellow + ") to continue? ";
    EXPECT_EQ(out.substr(0, head.size()), head);
    // Row 2, because the prompt starts with a line end: 23 blanks, 14 characters of text and the
    // first of the marker make 38.
    EXPECT_EQ(f.screen.RowText(2, 1, 38),
              std::string(23, ' ') + "Please press (" + kArrow.substr(0, 1));
    EXPECT_EQ(f.screen.At(2, 24).attr, 14);
    EXPECT_EQ(f.screen.At(2, 38).attr, 12);
    // The reply is full at 255 characters: 301 - 255 = 46, the Enter among them.
    EXPECT_EQ(f.line.input.size(), 46u);  // the rest stays for the next question
  }
  {
    DoorFixture f;
    f.Remote(false);
    f.line.Type("\r");
    WaitForEnter(*f.door);
    EXPECT_EQ(f.TakeOutput(),
              "\r\n\r" + std::string(22, ' ') + "Please press ( Enter ) to continue? \r\r\n\r");
  }
}

TEST(Prompts, AskQuestion) {
  DoorFixture f;
  f.Remote(true);
  f.door->session.SecondsLeft = 750;
  f.line.Type("  Score\r");
  // The flag puts the time tag in front; the second question below passes false and starts with
  // its own text.
  std::string answer = AskQuestion(*f.door, true,
                                   {{Colour::Yellow, "Play for extra ("},
                                    {Colour::Blue, "T"},
                                    {Colour::Yellow, ")ime, or for ("},
                                    {Colour::Blue, "S"},
                                    {Colour::Yellow, ")core "}},
                                   "=S(core)? ");
  EXPECT_EQ(answer, "s");
  std::string out = f.TakeOutput();
  std::string shown = kWhite + "\\" + kGreen + " 12 min." + kWhite + " left \\ " + kYellow +
                      "Play for extra (" + kBlue + "T" + kYellow + ")ime, or for (" + kBlue + "S" +
                      kYellow + ")core " + kCyan + "(" + kRed + kArrow + kCyan + ")" + kYellow +
                      "=S(core)? ";
  EXPECT_EQ(out.substr(0, shown.size()), shown);

  f.line.Type("\r");  // Enter alone: the default
  // The default comes back as an empty string, not as its letter, so callers have to treat "" as
  // the default themselves.
  EXPECT_EQ(AskQuestion(*f.door, false, {{Colour::Yellow, "More"}}, "=no? "), "");
  EXPECT_EQ(f.TakeOutput(), kYellow + "More" + kCyan + "(" + kRed + kArrow + kCyan + ")" + kYellow +
                                "=no? " + kMagenta + "\r" + "\r\n\r");
}

}  // namespace
}  // namespace zendaro::test
