/*
 * Runs the opening screens and the choice of stake over a test line and compares what the caller
 * receives, mostly character by character. The helpers below build the expected text screen by
 * screen, with the caller's typing echoed in it, and a test joins them in the order of the visit:
 * banner, title, instructions, results, start date, listing. Replies are typed ahead, so their
 * number and order must fit the screens that a case reaches. The clock matters too: the minutes
 * left appear in the prompts, and the shuffle is checked by the time it pauses.
 */
#include "game/opening_screens.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/door_fixture.h"

namespace zendaro::test {
namespace {

// What a caller without colour receives; no time passes, so 30 minutes stay left.
const std::string kCls = "\f\r\n\r";
const std::string kTag = "\\ 30 min. left \\ ";
// The prompt has 36 characters with its last blank, so (80 - 36) / 2 gives the 22 blanks in front.
std::string Pause(const std::string& typed = "") {
  return "\r\n\r" + std::string(22, ' ') + "Please press ( Enter ) to continue? " + typed +
         "\r\r\n\r";
}
// Does not use `Pause`, because the banner's prompt is spaced differently and has an indent of 23.
const std::string kBanner = kCls + std::string(27, ' ') + "Quillon Software - Zendaro\r\n\r" +
                            std::string(23, ' ') + "Please press (Enter)  to continue? \r\r\n\r";
const std::string kTitle =
    kCls + "\r\n\r" + std::string(37, ' ') + "Z E N\r\n\r" + "\r\n\r" + std::string(36, ' ') +
    "D A R O\r\n\r" + "\r\n\r" + std::string(34, ' ') + "Version 1.0\r\n\r" + "\r\n\r" +
    std::string(18, ' ') + "For a game of luck and skill, play baccarat!\r\n\r" + "\r\n\r\r\n\r" +
    Pause();
// Ends with a cleared screen, so whatever follows in an expected text starts without one of its
// own.
std::string Instructions(const std::string& typed) {
  return kCls + kTag + "Would you like instructions ( Enter )=no? " + typed + "\r\r\n\r" + kCls;
}
std::string Results(const std::string& typed) {
  return kTag + "Take a look at results of other matches ( Enter )=yes? " + typed + "\r\r\n\r";
}
std::string DateQuestion(const std::string& typed) {
  return "List results start on date [IE: 06-01-1989] ( Enter )=all? " + typed + "\r\r\n\r";
}
// Clears the screen itself. After the date question has done so too, two clear screens stand in a
// row in the expected text.
const std::string kApology = kCls + std::string(12, ' ') +
                             "I'm sorry, there isn't currently a log of games played!\r\n\r" +
                             Pause();
const std::string kLog = "\r\nOn 06-01-1989 at 21:14:05 -\r\nJOE Bloggs played The Dealer.\r\n";

struct Opening : DoorFixture {
  explicit Opening(bool graphics = false) { Remote(graphics); }
  // Types every answer at once (each CR ended) and runs the opening.
  std::string Run(const std::vector<std::string>& answers) {
    // Everything is typed before the first screen is shown. With a reply too few, the opening
    // would wait for a key that never comes.
    for (const std::string& a : answers) line.Type(a + "\r");
    ShowOpeningScreens(*door);
    // A reply left over means that a screen or question did not appear.
    EXPECT_TRUE(line.input.empty());
    return TakeOutput();
  }
};

TEST(OpeningScreens, WholeOpeningWithoutColour) {
  Opening f;
  EXPECT_EQ(f.Run({"", "", "", "N"}), kBanner + kTitle + Instructions("") + Results("N"));
  EXPECT_EQ(f.door->session.ListFromDate, "");
}

TEST(OpeningScreens, BannerWithColour) {
  Opening f(true);
  f.line.Type("anything\r");
  // Enter for the title, then no to the instructions and to the results.
  f.line.Type("\rn\rn\r");
  ShowOpeningScreens(*f.door);
  const std::string white = "\x1b[1;37m", green = "\x1b[1;32m", magenta = "\x1b[1;35m";
  const std::string banner = green + "\f\r\n\r" + white + std::string(27, ' ') +
                             "Quillon Software - " + green + "Zendaro\r\n\r" + white +
                             std::string(23, ' ') + "Please press (" + magenta + " <\xC4\xC4\xD9 " +
                             white + ") to continue? ";
  const std::string out = f.TakeOutput();
  EXPECT_EQ(out.substr(0, banner.size()), banner);
  const std::string version = "\x1b[1;34m" + std::string(34, ' ') + "Version\x1b[1;33m 1.0\r\n\r";
  EXPECT_THAT(out, testing::HasSubstr(version));
}

TEST(OpeningScreens, InstructionsOffer) {
  // The first letter after any blanks decides, so "you" counts as a yes.
  for (const char* yes : {"y", "Yes", "  yes please", "you"}) {
    Opening f;
    f.files.Put("ZENDARO.INS", "How to play\r\nBet on a hand\r\n");
    // One reply more than after a no: the Enter for the pause that follows the text.
    const std::string out = f.Run({"", "", yes, "", "n"});
    EXPECT_EQ(out, kBanner + kTitle + Instructions(yes) + "How to play\r\n\rBet on a hand\r\n\r" +
                       Pause() + kCls + Results("n"))
        << yes;
  }
  for (const char* no : {"", "no", "x", " n"}) {
    Opening f;
    f.files.Put("ZENDARO.INS", "How to play\r\n");
    EXPECT_EQ(f.Run({"", "", no, "n"}), kBanner + kTitle + Instructions(no) + Results("n")) << no;
  }
}

// This failure leaves the opening as an exception, with its location noted in the door. A missing
// log is different: the listing deals with that itself and shows an apology.
TEST(OpeningScreens, MissingInstructionsAreAFailureForTheHandler) {
  Opening f;
  f.line.Type("\r\ry\r");
  try {
    ShowOpeningScreens(*f.door);
    FAIL() << "no failure";
  } catch (const DoorFailure& failure) {
    EXPECT_EQ(failure.code, 53);
    EXPECT_EQ(f.door->failure.failLocation, 10420);
  }
}

// The reply is judged by the number it starts with and kept only if that is above 0: "12/25/89"
// starts with 12 and stays, "all" and "-5" become empty and so list everything. What is kept is
// the text as typed, leading blank included.
TEST(OpeningScreens, ResultsOfferAndStartDate) {
  struct Case {
    const char* date;
    const char* kept;
  } cases[] = {
      {"", ""},
      {"0", ""},
      {"all", ""},
      {"-5", ""},
      {"12/25/89", "12/25/89"},
      {"06-01-1989", "06-01-1989"},
      {" 6-1-89", " 6-1-89"},
      {"1e-46", ""},  // 0 as a 32-bit real
  };
  for (const Case& c : cases) {
    // Without a log the date stays as the offer left it, and the apology follows.
    Opening f;
    // The sixth reply is the Enter for the pause under the apology.
    const std::string out = f.Run({"", "", "", "", c.date, ""});
    EXPECT_EQ(out, kBanner + kTitle + Instructions("") + Results("") + DateQuestion(c.date) + kCls +
                       kApology)
        << c.date;
    EXPECT_EQ(f.door->session.ListFromDate, c.kept) << c.date;
    // The missing log has been dealt with in full, so no later handler may find a trace of it.
    EXPECT_EQ(f.door->failure.failLocation, kNoLocation);
    EXPECT_FALSE(f.door->failure.pending);
  }
  {  // Enter and Enter: the whole log.
    Opening f;
    f.files.Put("ZENDARO.LOG", kLog);
    const std::string out = f.Run({"", "", "", "", "", ""});
    // Each line end of the log, CR LF in the file, is sent as CR LF CR.
    EXPECT_EQ(out,
              kBanner + kTitle + Instructions("") + Results("") + DateQuestion("") + kCls +
                  "\r\n\rOn 06-01-1989 at 21:14:05 -\r\n\rJOE Bloggs played The Dealer.\r\n\r" +
                  Pause());
  }
  {  // No: neither the date question nor the listing.
    // Four replies are enough, although a log is there.
    Opening f;
    f.files.Put("ZENDARO.LOG", kLog);
    EXPECT_EQ(f.Run({"", "", "", "No"}), kBanner + kTitle + Instructions("") + Results("No"));
  }
}

TEST(OpeningScreens, AWayOutDuringTheListingIsNotSwallowed) {
  // The caller falls silent in the listing: the time-out ends the visit, and the listing's
  // apology for a failure of its own is not shown.
  Opening f;
  f.files.Put("ZENDARO.LOG", kLog);
  // Five Enters reach as far as the date question. The listing's pause finds nothing typed and
  // runs into the time-out.
  f.line.Type("\r\r\r\r\r");
  try {
    ShowOpeningScreens(*f.door);
    FAIL() << "the visit went on";
  } catch (const VisitEnding& ending) {
    // The ending has to pass through the listing's own handling of failures, or the visit would
    // carry on.
    EXPECT_EQ(ending.reason, EndReason::kKeyboardTimeout);
  }
  const std::string out = f.TakeOutput();
  EXPECT_THAT(out, testing::HasSubstr("Keyboard timeout!"));
  EXPECT_THAT(out, testing::Not(testing::HasSubstr("there isn't currently a log")));
}

TEST(ChooseStake, ShuffleLineThenTheQuestionWhenOffered) {
  const std::string shuffle =
      kCls + "\r\n\rShuffling the six decks of cards ..........\r\n\r\r\n\r";
  {
    Opening f;
    // Without the offer of Time stakes there is no question, and nothing needs to be typed.
    EXPECT_EQ(ChooseStake(*f.door), StakeMode::kScore);
    EXPECT_EQ(f.TakeOutput(), shuffle);
    EXPECT_NEAR(f.clock.paused, 1.0, 1e-9);  // ten pauses of a tenth of a second
  }
  // Only a T as the first letter after any blanks, in either case, chooses Time. Enter and every
  // other reply here give Score.
  struct Case {
    const char* reply;
    StakeMode mode;
  } cases[] = {{"t", StakeMode::kTime},  {"T", StakeMode::kTime}, {" Time", StakeMode::kTime},
               {"s", StakeMode::kScore}, {"", StakeMode::kScore}, {"x", StakeMode::kScore}};
  for (const Case& c : cases) {
    Opening f;
    f.door->session.OfferTimeStakes = true;
    f.line.Type(std::string(c.reply) + "\r");
    EXPECT_EQ(ChooseStake(*f.door), c.mode) << c.reply;
    EXPECT_EQ(f.TakeOutput(), shuffle + kTag + "Play for extra (T)ime, or for (S)core ( Enter )" +
                                  "=S(core)? " + c.reply + "\r\r\n\r")
        << c.reply;
  }
}

TEST(ChooseStake, QuestionColours) {
  Opening f(true);
  f.door->session.OfferTimeStakes = true;
  f.line.Type("t\r");
  EXPECT_EQ(ChooseStake(*f.door), StakeMode::kTime);
  const std::string red = "\x1b[1;31m", yellow = "\x1b[1;33m", blue = "\x1b[1;34m";
  const std::string out = f.TakeOutput();
  // The colour code is repeated before each dot, so the dots cannot be looked for as one run of
  // text.
  EXPECT_THAT(
      out, testing::HasSubstr(red + "Shuffling the six decks of cards " + red + "." + red + "."));
  EXPECT_THAT(out, testing::HasSubstr(yellow + "Play for extra (" + blue + "T" + yellow +
                                      ")ime, or for (" + blue + "S" + yellow + ")core "));
}

}  // namespace
}  // namespace zendaro::test
