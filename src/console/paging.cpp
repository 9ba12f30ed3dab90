#include "console/paging.h"

#include <vector>

#include "base/locations.h"
#include "base/text.h"
#include "console/input.h"
#include "console/output.h"
#include "console/prompts.h"
#include "env/files.h"

namespace zendaro {

void ShowTextFile(Door& door, const std::string& fileName) {
  Section section(door, location::kEndVisit);
  StartPaging(door);
  // Whole at once: the file is closed before the caller is shown a line, so nothing stays
  // open while the door waits at a pause.
  const std::vector<std::string> lines = SplitLines(ReadWholeFile(door.files(), fileName));
  for (const std::string& line : lines)
    if (ShowPagedLine(door, line)) break;
  WaitForEnter(door);
}

void StartPaging(Door& door) {
  door.paging = PagingState{};
}

bool PageLineShown(Door& door) {
  PagingState& p = door.paging;
  if (p.LinesShown >= kPageLines && !p.NonStop) {
    MorePrompt(door);
    p.LinesShown = 0;
  }
  if (!p.StopRequested) return false;
  p.StopRequested = false;
  return true;
}

bool ShowPagedLine(Door& door, std::string_view line) {
  ++door.paging.LinesShown;
  SelectColour(door, Colour::Cyan);
  PutNewLine(door, line);
  return PageLineShown(door);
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
    ShowLineInColour(door, Colour::White, "\"N\" will end the text display.");
    ShowLineInColour(door, Colour::White, "\"NS\" will display text in non-stop mode.");
    ShowLineInColour(door, Colour::White,
                     "(Enter) or \"Y\" will display another 22 lines of text before a pause.");
  }
}

}  // namespace zendaro
