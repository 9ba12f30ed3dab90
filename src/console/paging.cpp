#include "console/paging.h"

#include <vector>

#include "base/locations.h"
#include "base/text.h"
#include "console/input.h"
#include "console/output.h"
#include "console/prompts.h"
#include "platform/files.h"

namespace zendaro {

namespace {

constexpr int kPageLines = 22;

void ShowHelpLine(Door& door, const std::string& text) {
  SelectColour(door, Colour::White);
  PutNewLine(door, text);
}

}  // namespace

void ShowTextFile(Door& door, const std::string& fileName) {
  Section section(door, location::kEndVisit);
  PagingState& p = door.paging;
  p.NonStop = false;
  p.LinesShown = 0;
  p.StopRequested = false;
  // Whole at once: the file is closed before the caller is shown a line, so nothing stays
  // open while the door waits at a pause.
  const std::vector<std::string> lines = SplitLines(ReadWholeFile(door.files(), fileName));
  for (const std::string& line : lines) {
    ++p.LinesShown;
    SelectColour(door, Colour::Cyan);
    PutNewLine(door, line);
    if (p.LinesShown >= kPageLines && !p.NonStop) {
      MorePrompt(door);
      p.LinesShown = 0;
    }
    if (p.StopRequested) {
      p.StopRequested = false;
      break;
    }
  }
  WaitForEnter(door);
}

void MorePrompt(Door& door) {
  Section section(door, location::kEndVisit);
  PagingState& p = door.paging;
  for (;;) {
    PutNewLine(door);
    ShowTimeLeftTag(door);
    SelectColour(door, Colour::Yellow);
    PutText(door, "More: (");
    SelectColour(door, Colour::Red);
    PutText(door, "H");
    SelectColour(door, Colour::Yellow);
    // Not cut to one letter: "ns" must stay apart from "n", and "no" is neither.
    const std::string answer = RemoveSpaces(LowerCase(ReadReply(door, ")elp? ")));
    if (answer == "n") {
      p.StopRequested = true;
      return;
    }
    if (answer == "ns") p.NonStop = true;
    if (answer != "h") return;
    PutNewLine(door);
    ShowHelpLine(door, "\"N\" will end the text display.");
    ShowHelpLine(door, "\"NS\" will display text in non-stop mode.");
    ShowHelpLine(door, "(Enter) or \"Y\" will display another 22 lines of text before a pause.");
  }
}

}  // namespace zendaro
