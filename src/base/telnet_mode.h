#pragma once
// How the caller's line is told to speak telnet: a setting of the door, read by the settings
// file and used by the line.

namespace zendaro {

// Whether the far end speaks telnet. kAuto: a descriptor handed over by number that is a
// TCP socket does; ttys, pipes and standard input and output do not.
enum class TelnetMode { kAuto, kOn, kOff };

}  // namespace zendaro
