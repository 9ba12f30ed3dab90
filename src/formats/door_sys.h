#pragma once
// DOOR.SYS, the 52-line drop file many hosts write beside DOOR32.SYS (line ends and a short
// file as in text_lines.h). The door only reads it; hosts never read it back. Of its lines
// the door uses these (the others, the password among them, are never kept):
//
//   line  content                                   decoded as
//    1    the port: "COM0:" local, "COM1:", ...     port, as written
//    2    the connect speed                         speed, as written
//    4    the node number                           node (0 when no number)
//    6    local display on (Y/N)                    displayOn
//    7    printer on (Y/N)                          printerOn
//    8    page bell on (Y/N)                        pageBellOn
//   10    the caller's full name                    fullName
//   15    security level                            securityLevel (0 when no number)
//   19    minutes remaining                         minutesLeft (0 when no number)
//   20    graphics: "GR" on, "NG" off, "7E" 7 bits  graphics
//   26    the caller's record number                recordNumber (nullopt when no number)
//   38    an error-corrected connection (Y/N)       errorCorrected
//   44    the time of this call, "hh:mm"            logonTime, as written
//
// Every line is taken without the blanks around it; a Y/N line is on when it starts with Y
// or y. Any bytes decode without failing.
#include <optional>
#include <string>
#include <string_view>

namespace zendaro {

struct DoorSys {
  enum class Graphics { kAnsi, kPlain, kSevenBit };
  std::string port;
  std::string speed;
  int node = 0;
  bool displayOn = false, printerOn = false, pageBellOn = false;
  std::string fullName;
  int securityLevel = 0;
  int minutesLeft = 0;
  Graphics graphics = Graphics::kPlain;  // anything but "GR" and "7E" (any case) is plain
  std::optional<int> recordNumber;
  bool errorCorrected = false;
  std::string logonTime;
};

constexpr size_t kDoorSysLines = 52;

DoorSys DecodeDoorSys(std::string_view text);

}  // namespace zendaro
