#include "console/output.h"

#include "base/failure.h"
#include "base/locations.h"
#include "base/text.h"
#include "console/carrier.h"
#include "console/status_line.h"
#include "env/clock.h"
#include "env/line.h"

namespace zendaro {

namespace {

void WriteLocal(Door& door, std::string_view text, bool newLine) {
  LocalScreen& s = door.screen();
  s.SetAttribute(door.console.LocalColour & 0x0F);
  // The PC screen starts a new line on a CR and on a LF alike (the chat banners carry both).
  size_t from = 0;
  for (size_t at = text.find_first_of("\r\n"); at != std::string_view::npos;
       at = text.find_first_of("\r\n", from)) {
    s.Write(text.substr(from, at - from));
    s.NewLine();
    from = at + 1;
  }
  s.Write(text.substr(from));
  if (newLine) s.NewLine();
}

// Past this much gathered output a flush goes at once: a long display keeps memory bounded
// and reaches the caller as it goes.
constexpr size_t kGatherLimit = 4096;

// One piece of output for the line, made of `parts`.
void Gather(Door& door, std::initializer_list<std::string_view> parts) {
  ConsoleState& c = door.console;
  const size_t start = c.Gathered.size();
  for (std::string_view part : parts) c.Gathered.append(part);
  if (c.Gathered.size() == start) return;
  c.GatheredPieces.push_back(
      {c.Gathered.size(), door.failure.currentLocation, door.failure.showing});
  if (c.Gathered.size() > kGatherLimit) FlushOutput(door);
}

void Finish(Door& door) {
  door.console.PendingColour.clear();
  SelectColour(door, Colour::Green);
}

}  // namespace

void ServiceKeys(Door& door) {
  if (!door.failure.handling) door.traps.Service();
}

void WriteToLine(Door& door, std::string_view bytes) {
  Gather(door, {bytes});
}

void FlushOutput(Door& door) {
  ConsoleState& c = door.console;
  if (c.Gathered.empty()) return;
  // Taken before anything that may end the visit or fail: nothing is ever sent twice.
  const std::string bytes = std::move(c.Gathered);
  const std::vector<GatheredPiece> pieces = std::move(c.GatheredPieces);
  c.Gathered.clear();
  c.GatheredPieces.clear();
  CheckCarrier(door);
  if (door.session.LocalMode || !door.line) return;
  size_t done = 0, piece = 0;
  while (done < bytes.size()) {
    int error = 0;
    done += door.line->Write(std::string_view(bytes).substr(done), &error);
    if (done < bytes.size()) {
      while (pieces[piece].end <= done) ++piece;
      const GatheredPiece& unsent = pieces[piece];
      // A passing fault of the line: go on from the first unsent byte, as long as the
      // visit's retries last.
      const int code = error;
      if (code != kDeviceIoError || !location::IsSerialConsole(unsent.location) ||
          ++door.failure.ioRetryCount >= 10) {
        door.failure.showing = unsent.text;
        door.failure.failLocation = unsent.location;
        // The colour waiting now belongs to output the line never took: the report that
        // follows selects none of its own.
        c.PendingColour.clear();
        throw DoorFailure(code, unsent.location);
      }
    }
  }
}

void CommitPoint(Door& door) {
  FlushOutput(door);
  CheckCarrier(door);
}

void DiscardOutput(Door& door) {
  door.console.Gathered.clear();
  door.console.GatheredPieces.clear();
}

void FlushAndPause(Door& door, double seconds) {
  FlushOutput(door);
  // The host's stop cuts the pause short: the check after it ends the visit.
  door.clock().PauseUnlessWoken(seconds, StopPollFd(door));
  CheckCarrier(door);
}

void PutText(Door& door, std::string_view text) {
  Section section(door, location::kPutText);
  ServiceKeys(door);
  Session& s = door.session;
  CheckStop(door);
  if (!s.LocalMode) {
    door.failure.showing = text;
    Gather(door, {door.console.PendingColour, text});
  }
  if (s.DisplayOn || s.LocalMode) WriteLocal(door, text, false);
  door.failure.showing.clear();
  Finish(door);
}

namespace {

// PutNewLine with `lineText` for the caller in place of `text`.
void NewLine(Door& door, std::string_view text, std::string_view lineText) {
  Section section(door, location::kPutNewLine);
  ServiceKeys(door);
  RefreshClock(door);
  Session& s = door.session;
  CheckStop(door);
  if (!s.LocalMode) {
    door.failure.showing = text;
    Gather(door, {door.console.PendingColour, lineText, "\r\n\r"});
  }
  if (s.DisplayOn || s.LocalMode) WriteLocal(door, text, true);
  door.failure.showing.clear();
  Finish(door);
}

}  // namespace

void PutNewLine(Door& door, std::string_view text) {
  NewLine(door, text, text);
}

void PutFormFeed(Door& door) {
  // Terminals of today (and hosts that turn a door's bytes into UTF-8) ignore the form feed;
  // the ANSI clear after it clears those too, and costs the others nothing.
  const bool ansi = door.settings.ansiClear && door.session.GraphicsOn;
  NewLine(door, "\f", ansi ? "\f\x1b[2J\x1b[H" : "\f");
}

std::string CentreNext(Door& door, std::string_view text) {
  Section section(door, location::kEndVisit);
  return CentringIndent(text);
}

void PutCentredLine(Door& door, std::string_view text) {
  Section section(door, location::kSelectColour);
  PutNewLine(door, CentreNext(door, text) + std::string(text));
}

void SelectColour(Door& door, Colour colour) {
  Section section(door, location::kSelectColour);
  bool graphics = door.session.GraphicsOn;
  door.console.LocalColour =
      (graphics || colour == Colour::Normal) ? ColourAttribute(colour) : kLocalGrey;
  door.console.PendingColour = graphics ? AnsiColour(colour) : "";
}

void ShowPieces(Door& door, std::initializer_list<Piece> pieces, LineEnd end) {
  size_t i = 0;
  for (const Piece& piece : pieces) {
    if (end == LineEnd::kNewLine && ++i == pieces.size())
      ShowLineInColour(door, piece.colour, piece.text);
    else
      ShowInColour(door, piece.colour, piece.text);
  }
}

void ShowInColour(Door& door, Colour colour, std::string_view text) {
  SelectColour(door, colour);
  PutText(door, text);
}

void ShowLineInColour(Door& door, Colour colour, std::string_view text) {
  SelectColour(door, colour);
  PutNewLine(door, text);
}

void ShowCentredInColour(Door& door, Colour colour, std::string_view text) {
  SelectColour(door, colour);
  PutCentredLine(door, text);
}

void ShowLocalLine(Door& door, std::string_view text) {
  LocalScreen& s = door.screen();
  s.SetAttribute(door.console.LocalColour & 0x0F);
  s.Write(text);
  s.NewLine();
}

void QueueBell(Door& door) {
  door.console.PendingColour.push_back('\a');
}

void ClearScreen(Door& door) {
  Section section(door, location::kRedrawStatus);
  door.console.StatusOverlay = false;
  RedrawStatus(door);
}

void PrepareColours(Door& door) {
  door.console.EchoColour = door.session.GraphicsOn ? AnsiColour(Colour::Magenta) : "";
}

}  // namespace zendaro
