#pragma once
// Line input: every answer the caller gives is one line read by ReadReply, with keys taken
// from the caller's line and the local keyboard at once, echoed to both screens, while the
// time limit, the keyboard time-out and the carrier are watched. Waits block (poll) between
// passes; they never spin.
#include <string>
#include <string_view>

#include "door/door.h"

namespace zendaro {

// Shows `prompt`, reads one line (at most 254 characters) and returns it without its CR; the
// reply is also left in door.console.Reply. May end the visit (carrier, time-out, time up).
std::string ReadReply(Door& door, std::string_view prompt = {});

// One pass of key handling: a pending warning first when the reply is empty, then `localKey`,
// or one byte from the line when it is "". True when the key ended the reply (CR, or the
// reply full).
bool PollKeys(Door& door, const std::string& localKey);
// The key's part of that pass (see the key classes); true when it ended the reply.
bool ProcessKey(Door& door, const std::string& key);
bool AcceptKey(Door& door, const std::string& key);
void EraseKey(Door& door);

// A local key ("" when none), after the SysOp's trapped keys were serviced.
std::string ReadLocalKey(Door& door);

// How long the input waits may block before the next thing that is due (a byte, a key, a
// monitor frame or a host's stop ends it sooner): the next minute of the status clock, the
// keyboard time-out, the next warning or the time used up, and each second a look at a
// carrier whose loss wakes nothing. At most a minute and a bit, never less than a hundredth.
// During a chat only the clock and the carrier count.
double NextWaitSeconds(Door& door);

}  // namespace zendaro
