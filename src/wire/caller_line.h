#pragma once
// The caller's line as the door uses it: the opened device or descriptor inside the wrappers
// the settings ask for. Telnet sits next to the wire (it sees the caller's raw bytes and
// doubles IAC in ours); the character set goes outside it, so telnet never sees a byte
// before its translation.
#include <memory>

#include "env/line.h"

namespace zendaro {

// Whether a line opened with `settings` speaks telnet; `internetSocket` tells whether its
// descriptor is a TCP socket (standard input and output never count as one).
bool TelnetWanted(const LineSettings& settings, bool internetSocket);

std::unique_ptr<Line> WrapCallerLine(std::unique_ptr<Line> line, const LineSettings& settings,
                                     bool internetSocket);

}  // namespace zendaro
