#pragma once
// CallerCharset = auto: whether the caller's terminal is UTF-8 or takes single bytes (code
// page 437), asked of the terminal itself at the start of every visit, so one board serves
// both kinds of caller. Only a terminal that takes ANSI can answer, so only a remote caller
// with graphics on is asked.
//
// The question: at the start of the row, one character that is two bytes in UTF-8, then the
// cursor-position request ESC "[6n". The answer ESC "[" row ";" column "R" tells how many
// columns the two bytes took: one is a UTF-8 terminal, two or three a single-byte one. No
// answer within kProbeSeconds (most BBS terminals of old never answer) means code page 437.
// The row is then cleared (CR, ESC "[K"), so the first screen starts on a clean line, and
// everything the caller's side sent meanwhile, the answer with it, is taken off the line
// here: none of it reaches ReadReply.
#include <optional>
#include <string_view>

#include "door/door.h"

namespace zendaro {

inline constexpr double kProbeSeconds = 1.0;
// What the caller receives: before the answer, and after it (or the time-out).
inline constexpr std::string_view kProbeQuestion = "\r\xC3\xA9\x1b[6n";
inline constexpr std::string_view kProbeClear = "\r\x1b[K";

// The column of a cursor-position answer (ESC "[" row ";" column "R") at the end of `bytes`;
// nullopt while there is none.
std::optional<int> AnsweredColumn(std::string_view bytes);

// Asks when the settings say auto, the visit is remote and GraphicsOn; on a UTF-8 answer the
// line is wrapped for UTF-8 from here on (as CallerCharset = utf8 would have). The carrier
// and the host's stop are looked at as in any wait.
void ProbeCallerCharset(Door& door);

}  // namespace zendaro
