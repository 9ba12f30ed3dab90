/*
 * Sends the question, then collects the caller's bytes until an answer parses, the byte limit is
 * reached or the time runs out. Each of these ends clears the row, and only column 2 wraps
 * door.line; no answer leaves it as it was.
 */
#include "visit/charset_probe.h"

#include <memory>
#include <string>

#include "base/locations.h"
#include "console/carrier.h"
#include "console/output.h"
#include "env/clock.h"
#include "env/line.h"
#include "env/waiter.h"
#include "wire/charset_line.h"

namespace zendaro {

namespace {

// A caller's side that keeps talking is not read without end.
constexpr size_t kMostProbeBytes = 256;

}  // namespace

std::optional<int> AnsweredColumn(std::string_view bytes) {
  if (bytes.empty() || bytes.back() != 'R') return std::nullopt;
  const size_t start = bytes.rfind("\x1b[");
  if (start == std::string_view::npos) return std::nullopt;
  // Takes what lies between the two-byte ESC "[" and the final R: for ESC "[12;2R", 7 bytes, that
  // is the 4 bytes "12;2", giving column 2.
  std::string_view inside = bytes.substr(start + 2, bytes.size() - start - 3);
  const size_t semicolon = inside.find(';');
  if (semicolon == std::string_view::npos || semicolon == 0 || semicolon + 1 == inside.size())
    return std::nullopt;
  int column = 0;
  for (size_t i = 0; i < inside.size(); ++i) {
    const char c = inside[i];
    if (i == semicolon) continue;
    if (c < '0' || c > '9') return std::nullopt;
    // Digits past 99999 are checked but not added, so a long run of them cannot overflow the int.
    if (i > semicolon && column < 10000) column = column * 10 + (c - '0');
  }
  return column;
}

void ProbeCallerCharset(Door& door) {
  Section section(door, location::kLineSetUp);
  const Session& s = door.session;
  if (!door.settings.charsetProbe || s.LocalMode || !s.GraphicsOn || !door.line) return;
  WriteToLine(door, kProbeQuestion);
  // Flushed before the clock is read, so the wait starts with the question sent.
  FlushOutput(door);
  const double start = door.Now();
  std::string heard;
  std::optional<int> column;
  for (;;) {
    CheckCarrier(door);
    while (!column && heard.size() < kMostProbeBytes && door.line->BytesWaiting() > 0) {
      const int b = door.line->ReadByte();
      if (b < 0) break;
      heard.push_back(static_cast<char>(b));
      // Tried after every byte, since AnsweredColumn accepts an answer only at the very end of
      // what was heard.
      column = AnsweredColumn(heard);
    }
    if (column || heard.size() >= kMostProbeBytes) break;
    const double elapsed = ElapsedSeconds(start, door.Now());
    if (elapsed >= kProbeSeconds) break;
    // Waits only for the time left: after 0.3 seconds, 0.7 more.
    door.platform.waiter->WaitForInput(door.line.get(), nullptr, kProbeSeconds - elapsed);
  }
  WriteToLine(door, kProbeClear);
  FlushOutput(door);
  // The question started in column 1: one column further is one character for two bytes.
  if (column == 2) door.line = std::make_unique<CharsetLine>(std::move(door.line));
}

}  // namespace zendaro
