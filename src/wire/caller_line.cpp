/*
 * Decides from the settings, and in automatic mode also from the kind of socket, which wrappers go
 * around the caller's line, and builds them from the wire outward.
 */
#include "wire/caller_line.h"

#include "wire/charset_line.h"
#include "wire/telnet_line.h"

namespace zendaro {

bool TelnetWanted(const LineSettings& settings, bool internetSocket) {
  switch (settings.telnet) {
    case TelnetMode::kOn:
      return true;
    case TelnetMode::kOff:
      return false;
    case TelnetMode::kAuto:
      break;
  }
  return internetSocket && settings.where != "stdio";
}

std::unique_ptr<Line> WrapCallerLine(std::unique_ptr<Line> line, const LineSettings& settings,
                                     bool internetSocket) {
  // Each wrapper owns the line it is given, so the last one made is the first the door's bytes
  // pass through.
  if (TelnetWanted(settings, internetSocket)) line = std::make_unique<TelnetLine>(std::move(line));
  if (settings.utf8Caller) line = std::make_unique<CharsetLine>(std::move(line));
  return line;
}

}  // namespace zendaro
