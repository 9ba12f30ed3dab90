/*
 * Leads the caller through the screens before a game and returns the kind of stake chosen.
 * ShowOpeningScreens runs banner, title, instructions and results in that order, and ChooseStake
 * follows as a separate step. The results offer can store a start date in the session before the
 * listing runs. Offers act on one particular letter, so Enter or an unexpected reply takes the
 * default named in the prompt.
 */
#include "game/opening_screens.h"

#include <string>

#include "base/locations.h"
#include "base/text.h"
#include "console/input.h"
#include "console/output.h"
#include "console/paging.h"
#include "console/prompts.h"
#include "game/results_listing.h"

namespace zendaro {

namespace {

constexpr int kDots = 10;
constexpr double kDotPause = 0.1;

void ShowBanner(Door& door) {
  const Session& s = door.session;
  ClearScreen(door);
  // Measured on the uncoloured text, because the line goes out in two pieces with a colour change
  // between them.
  std::string indent = CentreNext(door, s.MakerName + " Software - " + s.DoorName);
  SelectColour(door, Colour::White);
  PutText(door, indent + s.MakerName + " Software - ");
  SelectColour(door, Colour::Green);
  PutNewLine(door, s.DoorName);
  // The banner has its own pause, not WaitForEnter's: other colours, and without colour a
  // text of its own.
  if (s.GraphicsOn) {
    // The prompt is measured whole though sent in three parts. The blank after the question mark
    // is left out of the measure, as it only separates the prompt from the reply.
    indent = CentreNext(door, "Please press (" + s.EnterKeyText + ") to continue?");
    SelectColour(door, Colour::White);
    PutText(door, indent + "Please press (");
    SelectColour(door, Colour::Magenta);
    PutText(door, s.EnterKeyText);
    SelectColour(door, Colour::White);
    ReadReply(door, ") to continue? ");
  } else {
    indent = CentreNext(door, "Please press (Enter)  to continue?");
    SelectColour(door, Colour::White);
    ReadReply(door, indent + "Please press (Enter)  to continue? ");
  }
}

void ShowTitle(Door& door) {
  const Session& s = door.session;
  ClearScreen(door);
  PutNewLine(door);
  SelectColour(door, Colour::Cyan);
  PutCentredLine(door, "Z E N");
  PutNewLine(door);
  SelectColour(door, Colour::Red);
  PutCentredLine(door, "D A R O");
  PutNewLine(door);
  // The blank before the number is counted here and printed with the second piece, so both pieces
  // together match the measured width.
  const std::string indent = CentreNext(door, "Version " + s.DoorVersion);
  SelectColour(door, Colour::Blue);
  PutText(door, indent + "Version");
  SelectColour(door, Colour::Yellow);
  PutNewLine(door, " " + s.DoorVersion);
  PutNewLine(door);
  SelectColour(door, Colour::White);
  PutCentredLine(door, "For a game of luck and skill, play baccarat!");
  PutNewLine(door);
  PutNewLine(door);
  WaitForEnter(door);
}

void OfferInstructions(Door& door) {
  ClearScreen(door);
  const std::string answer =
      AskQuestion(door, true, {{Colour::Yellow, "Would you like instructions "}}, "=no? ");
  ClearScreen(door);
  // Only "y" opens the text; the screen has been cleared either way, and is cleared again after
  // the text so that the next question starts at the top.
  if (answer == "y") {
    ShowTextFile(door, "ZENDARO.INS");
    ClearScreen(door);
  }
}

void OfferResults(Door& door) {
  Session& s = door.session;
  const std::string answer = AskQuestion(
      door, true, {{Colour::Yellow, "Take a look at results of other matches "}}, "=yes? ");
  // Both this question and the date prompt leave their text in console.Reply, and the check after
  // this block reads whichever came last. A date is kept as typed; a reply worth zero or less
  // leaves ListFromDate as it was.
  if (answer != "n") {
    SelectColour(door, Colour::Blue);
    PutText(door, "List results start on date [IE:");
    SelectColour(door, Colour::White);
    PutText(door, " 06-01-1989");
    SelectColour(door, Colour::Blue);
    PutText(door, "] ");
    ShowDefaultChoice(door);
    SelectColour(door, Colour::Blue);
    ReadReply(door, "=all? ");
  }
  // After "n" the last reply is that "n", worth nothing: the whole log, which is not shown.
  if (ReadNumber(door.console.Reply) > 0) s.ListFromDate = door.console.Reply;
  // Comes after the date check, so declining skips the listing but not that check.
  if (answer == "n") return;
  ClearScreen(door);
  // The listing's own output goes out inside it, and only its own: a failure of the line
  // there is the listing's, one before it is not. A caller gone meanwhile is no failure: the
  // visit ends as it would anywhere.
  FlushOutput(door);
  const auto swallowed = CatchFailure(door, [&] {
    ListResults(door);
    FlushOutput(door);
  });
  // Nothing swallowed means the listing ran to its end, and there is no more to show.
  if (!swallowed) return;
  // Clears away whatever part of the listing got out before the failure. Every failure swallowed
  // above gets this same message, whatever its cause.
  ClearScreen(door);
  SelectColour(door, Colour::Blue);
  PutCentredLine(door, "I'm sorry, there isn't currently a log of games played!");
  WaitForEnter(door);
}

}  // namespace

void ShowOpeningScreens(Door& door) {
  Section section(door, location::kVisit);
  ShowBanner(door);
  ShowTitle(door);
  OfferInstructions(door);
  OfferResults(door);
}

StakeMode ChooseStake(Door& door) {
  Section section(door, location::kVisit);
  ClearScreen(door);
  PutNewLine(door);
  SelectColour(door, Colour::Red);
  PutText(door, "Shuffling the six decks of cards ");
  for (int dot = 0; dot < kDots; ++dot) {
    // Flushing ahead of each dot makes the dots appear one at a time instead of all together. The
    // tenth dot is added after the last flush here, so it goes out with later output.
    FlushAndPause(door, kDotPause);
    SelectColour(door, Colour::Red);
    PutText(door, ".");
  }
  PutNewLine(door);
  PutNewLine(door);
  // Without Time stakes on offer the shuffle line is still shown, but no question is asked.
  if (!door.session.OfferTimeStakes) return StakeMode::kScore;
  const std::string answer = AskQuestion(door, true,
                                         {{Colour::Yellow, "Play for extra ("},
                                          {Colour::Blue, "T"},
                                          {Colour::Yellow, ")ime, or for ("},
                                          {Colour::Blue, "S"},
                                          {Colour::Yellow, ")core "}},
                                         "=S(core)? ");
  // Anything but "t", Enter included, plays for score.
  return answer == "t" ? StakeMode::kTime : StakeMode::kScore;
}

}  // namespace zendaro
