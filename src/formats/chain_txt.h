#pragma once
// CHAIN.TXT, the drop file of the WWIV family of hosts: one value a line (line ends and a
// short file as in text_lines.h). The door only reads it; the host never reads it back. Of
// its lines the door uses these:
//
//   line  content                                      decoded as
//    1    the caller's user number                     recordNumber (nullopt when no number)
//    2    the caller's alias                           alias
//    3    the caller's real name                       realName
//   11    security level                               securityLevel (0 when no number)
//   14    1 when the caller takes ANSI                 ansi
//   15    1 for a remote caller, 0 a local visit       remote
//   16    seconds left, perhaps with a fraction        secondsLeft (0 when no number)
//   20    the connect speed (0 when local)             speed, as written
//   21    the COM port number                          comPort (0 when no number)
//   22    the board's name                             bbsName
//   32    the node number                              node (0 when no number)
//
// Every line is taken without the blanks around it. Any bytes decode without failing.
#include <optional>
#include <string>
#include <string_view>

namespace zendaro {

struct ChainTxt {
  std::optional<int> recordNumber;
  std::string alias;
  std::string realName;
  int securityLevel = 0;
  bool ansi = false;
  bool remote = false;
  double secondsLeft = 0;
  std::string speed;
  int comPort = 0;
  std::string bbsName;
  int node = 0;
};

constexpr size_t kChainTxtLines = 32;

ChainTxt DecodeChainTxt(std::string_view text);

}  // namespace zendaro
