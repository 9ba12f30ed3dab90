#pragma once
// Text a screenful at a time: the paged displays (text files, results listing, rankings)
// pause every kPageLines lines at MorePrompt, which the opponent list shares. Their flags are
// door.paging; NonStop outlives the display that set it.
#include <string>
#include <string_view>

#include "door/door.h"

namespace zendaro {

constexpr int kPageLines = 22;

void ShowTextFile(Door& door, const std::string& fileName);

// A display that starts afresh: NonStop and StopRequested off, no lines shown.
void StartPaging(Door& door);
// One more line of a paged display is on the screen (LinesShown counts it): at a page's end
// pauses at MorePrompt unless NonStop. True when the caller asked there to stop; the request
// is cleared.
bool PageLineShown(Door& door);
// A line of a paged text display: counted, in cyan, then as PageLineShown.
bool ShowPagedLine(Door& door, std::string_view line);
// The "More: (H)elp?" pause; may set NonStop or StopRequested.
void MorePrompt(Door& door);

}  // namespace zendaro
