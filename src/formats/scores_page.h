#pragma once
// The scores page: one self-contained HTML5 document for the board's web site, with the top
// ten as the bulletins rank them, the newest games of the log and when it was made. No script
// and nothing fetched from elsewhere (the style sheet is inline); UTF-8; one column on a
// narrow screen.
#include <string>
#include <string_view>
#include <vector>

#include "base/time_of_day.h"
#include "formats/game_log_entry.h"

namespace zendaro {

struct ScoresPagePlace {
  std::string name;  // the board name, code page 437 bytes
  float balance = 0;
};

struct ScoresPageContent {
  std::string boardName;  // code page 437 bytes; empty: the page names only the door
  std::string doorName;
  std::vector<ScoresPagePlace> places;  // place 1 first
  std::vector<LoggedGame> games;        // newest first
  TimeOfDay made;
};

std::string ScoresPageHtml(const ScoresPageContent& content);

// A text of the door's (code page 437 bytes, from a caller, a file or the SysOp) as HTML
// character data: control bytes become spaces, the rest their UTF-8 glyphs, and every
// character that could open or close markup or an attribute (< > & " ') a reference, so no
// byte of it can add markup to the page.
std::string HtmlText(std::string_view cp437);

}  // namespace zendaro
