#pragma once
// DORINFOn.DEF, the 13-line drop file of the older hosts (still written beside the others by
// many of today's): n is the node ("DORINFO1.DEF"), and a host of one line may write
// "DORINFO.DEF". Line ends and a short file as in text_lines.h. The door only reads it; the
// hosts that write it keep the caller's time themselves and never read it back.
//
//   line  content                                      decoded as
//    1    the board's name                             bbsName
//    2    the SysOp's first name                       (not used)
//    3    the SysOp's last name                        (not used)
//    4    the port: "COM0" local, "COM1", "COM2"       port, as written
//    5    the line: "38400 BAUD,N,8,1"                 speed (the leading number, as written),
//                                                      sevenBits (data bits 7)
//    6    networked (0)                                (not used)
//    7    the caller's first name                      firstName
//    8    the caller's last name                       lastName
//    9    the caller's location                        (not used)
//   10    graphics: 0 plain text, 1 and above ANSI     graphics (0 when no number)
//   11    security level                               securityLevel (0 when no number)
//   12    minutes remaining                            minutesLeft (0 when no number)
//   13    -1 when a FOSSIL driver is in use            (not used)
//
// Every line is taken without the blanks around it. Any bytes decode without failing.
#include <optional>
#include <string>
#include <string_view>

namespace zendaro {

struct DorInfoDef {
  std::string bbsName;
  std::string port;
  std::string speed;
  bool sevenBits = false;
  std::string firstName;
  std::string lastName;
  int graphics = 0;
  int securityLevel = 0;
  int minutesLeft = 0;
};

constexpr size_t kDorInfoDefLines = 13;

DorInfoDef DecodeDorInfoDef(std::string_view text);

// The node a DORINFOn.DEF file name gives (its last path component, any case, n digits): n
// for "DORINFOn.DEF", 0 for "DORINFO.DEF"; nullopt for a name of any other form.
std::optional<int> DorInfoNodeFromName(std::string_view path);

}  // namespace zendaro
