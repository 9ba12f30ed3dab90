#include "console/input.h"

#include <algorithm>

#include "base/failure.h"
#include "base/locations.h"
#include "console/carrier.h"
#include "console/output.h"
#include "console/status_line.h"
#include "console/time_limit.h"
#include "env/line.h"
#include "env/local_console.h"
#include "env/waiter.h"

namespace zendaro {

namespace {

constexpr size_t kMaxReply = 254;
// The shortest block between two idle passes: a deadline that is already (or nearly) due
// still costs a real pause instead of a pass that takes no time.
constexpr double kMinWait = 0.01;
// How far past a deadline the wait aims, so the pass that wakes finds it has passed.
constexpr double kPastDeadline = 0.001;
// How often a wait looks at a carrier whose loss wakes no poll (a modem's DCD).
constexpr double kCarrierLookSeconds = 1.0;

enum class KeyClass { kErase, kEndOfLine, kPrintable, kIgnored };

KeyClass Classify(const std::string& key) {
  if (key.empty()) return KeyClass::kIgnored;
  unsigned char b = static_cast<unsigned char>(key[0]);
  if (b == 8 || b == 127) return KeyClass::kErase;
  if (b == 13) return KeyClass::kEndOfLine;
  if (b >= 32 && b <= 126) return KeyClass::kPrintable;
  return KeyClass::kIgnored;
}

// Blocks until a byte, a key or the next thing the wait must do on time. A wait that loops
// with nothing to do would charge the time up to the moment a byte arrived; a block that
// sleeps until then charges it when it wakes, so what the caller is charged does not depend
// on how long the door slept.
void Block(Door& door) {
  FlushOutput(door);
  if (door.platform.console) door.platform.console->Present();
  door.platform.waiter->WaitForInput(door.session.LocalMode ? nullptr : door.line.get(),
                                     &door.keyboard(), NextWaitSeconds(door));
  ChargeTime(door);
}

// A read of the caller's line. A device I/O error there is passing more often than not: it
// is tried again at once, silently, while the visit's count of retries allows (nine in a
// visit, shared with the writes); the tenth is PollKeys' failure. Any other failure of the
// line is thrown as it came.
template <typename Read>
auto ReadFromLine(Door& door, Read&& read) {
  for (;;) {
    try {
      return read();
    } catch (const DoorFailure& failure) {
      if (failure.code != kDeviceIoError) throw;
      door.failure.Forget();
      if (++door.failure.ioRetryCount >= 10) {
        DoorFailure last = failure;
        last.location = location::kPollKeys;
        throw last;
      }
    }
  }
}

bool ByteWaiting(Door& door) {
  return door.line && ReadFromLine(door, [&] { return door.line->BytesWaiting(); }) > 0;
}

void RemoteWait(Door& door) {
  Section section(door, location::kRemoteWait);
  ConsoleState& c = door.console;
  c.LastKeyTime = door.Now();
  door.traps.SetMode(KeyMode::kChatOffered);
  for (;;) {
    ServiceKeys(door);
    // A byte from the line goes first; PollKeys reads it.
    std::string key;
    if (!ByteWaiting(door)) {
      CheckCarrier(door);
      TimeCheck(door);
      key = ReadLocalKey(door);
      if (key.empty()) {
        Block(door);
        continue;
      }
    }
    if (PollKeys(door, key)) return;
  }
}

void LocalWait(Door& door) {
  Section section(door, location::kLocalWait);
  ConsoleState& c = door.console;
  c.LastKeyTime = door.Now();
  for (;;) {
    CheckCarrier(door);  // in a local visit only a host's stop signal
    TimeCheck(door);
    const std::string key = ReadLocalKey(door);
    if (PollKeys(door, key)) return;
    if (key.empty()) Block(door);
  }
}

void EchoLocally(Door& door, const std::string& key) {
  LocalScreen& s = door.screen();
  s.SetAttribute(door.console.LocalColour & 0x0F);
  if (key == "\r") {
    s.NewLine();
  } else {
    s.Write(key);
  }
}

}  // namespace

std::string ReadLocalKey(Door& door) {
  return door.traps.NextKey();
}

std::string ReadReply(Door& door, std::string_view prompt) {
  Section section(door, location::kReadReply);
  ConsoleState& c = door.console;
  c.Reply.clear();
  PutText(door, prompt);
  SelectColour(door, Colour::Magenta);
  if (door.session.LocalMode) {
    LocalWait(door);
  } else {
    RemoteWait(door);
    CheckStop(door);
    WriteToLine(door, "\r\n\r");
    c.PendingColour.clear();
  }
  ShowTimeWarning(door);
  SelectColour(door, Colour::Green);
  return c.Reply;
}

bool PollKeys(Door& door, const std::string& localKey) {
  Section section(door, location::kPollKeys);
  ConsoleState& c = door.console;
  const int chats = c.ChatsHeld;
  // A chat that breaks in on the way (a SysOp's key serviced under the output below) throws
  // the reply away, and the key with it: the caller types the answer again after it.
  const auto ends = [&](bool endsReply) { return endsReply && c.ChatsHeld == chats; };
  if (c.Reply.empty() && c.WarningPending) {
    ShowTimeWarning(door);
    if (c.ChatsHeld != chats) return false;
  }
  if (!localKey.empty()) return ends(ProcessKey(door, localKey));
  if (door.session.LocalMode) return false;
  CheckCarrier(door);
  if (!ByteWaiting(door)) return false;
  int b = ReadFromLine(door, [&] { return door.line->ReadByte(); });
  if (b >= 0) b = c.CallerKeys.Take(static_cast<unsigned char>(b));
  if (b < 0) return false;
  return ends(ProcessKey(door, std::string(1, static_cast<char>(b))));
}

bool ProcessKey(Door& door, const std::string& key) {
  Section section(door, location::kProcessKey);
  switch (Classify(key)) {
    case KeyClass::kErase:
      EraseKey(door);
      return false;
    case KeyClass::kEndOfLine:
    case KeyClass::kPrintable:
      return AcceptKey(door, key);
    case KeyClass::kIgnored:
      return false;
  }
  return false;
}

bool AcceptKey(Door& door, const std::string& key) {
  Section section(door, location::kProcessKey);
  ConsoleState& c = door.console;
  Session& s = door.session;
  c.LastKeyTime = door.Now();
  if (!s.LocalMode) {
    CheckStop(door);
    // During a chat a CR is a whole line end on the caller's side.
    const bool chatLineEnd = c.ChatActive && key == "\r";
    WriteToLine(door, c.EchoColour + (chatLineEnd ? std::string("\r\n\r") : key));
  }
  if (s.DisplayOn) EchoLocally(door, key);
  if (key == "\r") return true;
  if (c.Reply.size() >= kMaxReply) {
    PutNewLine(door);
    return true;
  }
  if (!c.ChatActive) c.Reply.push_back(key[0]);  // a printable key is one byte
  return false;
}

void EraseKey(Door& door) {
  Section section(door, location::kEraseKey);
  ConsoleState& c = door.console;
  Session& s = door.session;
  if (!c.ChatActive) {
    if (c.Reply.empty()) return;
    c.Reply.pop_back();
  }
  if (s.DisplayOn || s.LocalMode) {
    LocalScreen& screen = door.screen();
    int row = screen.CursorRow(), col = screen.CursorCol();
    // A reply longer than a screen row wrapped; erasing at column 1 goes back up.
    if (col > 1) {
      --col;
    } else if (row > screen.RegionTop()) {
      --row;
      col = LocalScreen::kCols;
    }
    screen.MoveCursor(row, col);
    screen.SetAttribute(c.LocalColour & 0x0F);
    screen.Write(" ");
    screen.MoveCursor(row, col);
  }
  if (!s.LocalMode) {
    CheckStop(door);
    WriteToLine(door, "\b \b");
  }
  c.LastKeyTime = door.Now();
}

double NextWaitSeconds(Door& door) {
  const double now = door.Now();
  // The status clock shows the next minute as soon as it starts. Waking at each minute also
  // bounds how long a step of the system clock (either way) goes unnoticed.
  double wait = SecondsToNextClockMinute(now) + kPastDeadline;
  // A chat charges nothing and times nothing out.
  if (!door.console.ChatActive)
    wait = std::min(wait, SecondsUntilTimeCheckDue(door, now, kPastDeadline));
  if (!door.session.LocalMode && door.line && !door.line->CarrierLossWakesPoll())
    wait = std::min(wait, kCarrierLookSeconds);
  return std::max(wait, kMinWait);
}

}  // namespace zendaro
