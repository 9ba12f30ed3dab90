#include "console/chat.h"

#include "base/locations.h"
#include "base/text.h"
#include "console/carrier.h"
#include "console/input.h"
#include "console/output.h"
#include "console/status_line.h"
#include "env/clock.h"
#include "env/line.h"
#include "env/local_console.h"
#include "env/waiter.h"

namespace zendaro {

namespace {

void ChatLoop(Door& door) {
  Section section(door, location::kChatLoop);
  for (;;) {
    ServiceKeys(door);
    // What either side types is shown on both screens; no reply ends here.
    if (door.line && door.line->BytesWaiting() > 0) {
      PollKeys(door, "");
      continue;
    }
    CheckCarrier(door);
    RefreshClock(door);
    const std::string key = ReadLocalKey(door);
    if (key.empty()) {
      FlushOutput(door);
      if (door.platform.console) door.platform.console->Present();
      door.platform.waiter->WaitForInput(door.line.get(), &door.keyboard(), NextWaitSeconds(door));
      continue;
    }
    if (key == "\x1b") {
      EndChat(door);
      return;
    }
    PollKeys(door, key);
  }
}

}  // namespace

void StartChat(Door& door) {
  Section section(door, location::kStartChat);
  ConsoleState& c = door.console;
  c.LastKeyTime = door.Now();
  door.traps.SetMode(KeyMode::kChat);
  ++c.ChatsHeld;
  SelectColour(door, Colour::White);
  c.ChatStart = door.Now();
  QueueBell(door);
  PutNewLine(door, "\r\nSysOp chat active at " + HourMinuteText(door.clock().Now()) + ".");
  PutNewLine(door);
  SelectColour(door, Colour::Red);
  PutText(door, "Hello, " + door.session.CallerFirstName + ". ");
  c.ChatActive = true;
  SelectColour(door, Colour::Normal);
  ChatLoop(door);
}

void EndChat(Door& door) {
  Section section(door, location::kEndChat);
  ConsoleState& c = door.console;
  Session& s = door.session;
  SelectColour(door, Colour::White);
  PutNewLine(door, "\r\nSysOp chat ended at " + HourMinuteText(door.clock().Now()) + ".");
  PutNewLine(door);
  PutNewLine(door);
  c.Reply.clear();
  c.ChatActive = false;
  const double now = door.Now();
  const double seconds = RoundHalfEven(ElapsedSeconds(c.ChatStart, now));
  s.CreditMinutes += static_cast<float>(seconds / 60.0);
  s.SecondsLeft += static_cast<float>(seconds);
  // Ending the chat is the SysOp's keystroke: the caller's idle time starts again here, so a
  // long chat does not end in a keyboard time-out at the next wait.
  c.LastKeyTime = now;
}

}  // namespace zendaro
