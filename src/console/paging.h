#pragma once
// Text a screenful at a time: ShowTextFile pauses every 22 lines at MorePrompt, which the
// other paged displays (opponent list, rankings, results listing) share.
#include <string>

#include "door/door.h"

namespace zendaro {

void ShowTextFile(Door& door, const std::string& fileName);
// The "More: (H)elp?" pause; may set NonStop or StopRequested.
void MorePrompt(Door& door);

}  // namespace zendaro
