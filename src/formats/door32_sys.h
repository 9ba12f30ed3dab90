#pragma once
// DOOR32.SYS, the drop file most of today's hosts write: eleven text lines (line ends and a
// short file as in text_lines.h). The door only reads it; hosts keep the caller's time by
// their own clock and never read it back.
//
//   line  content                               decoded as
//    1    comm type: 0 local, 1 serial, 2 telnet commType (kUnknown for anything else)
//    2    the line's handle, an inherited fd     handle, as written
//    3    connect speed ("38400")               connectSpeed, as written
//    4    the host's identification             bbsId
//    5    the caller's record number            recordNumber (nullopt when no number)
//    6    the caller's real name                realName
//    7    the caller's alias                    alias
//    8    security level                        securityLevel (0 when no number)
//    9    minutes left                          minutesLeft (0 when no number)
//   10    emulation: 0 plain text, 1+ ANSI      emulation (0 when no number)
//   11    the node number                       node (0 when no number)
//
// Every line is taken without the blanks around it. Any bytes decode without failing.
#include <optional>
#include <string>
#include <string_view>

namespace zendaro {

struct Door32Sys {
  enum class CommType { kLocal, kSerial, kTelnet, kUnknown };
  CommType commType = CommType::kUnknown;
  std::string commTypeText;  // line 1 as written, for the SysOp when it is unknown
  std::string handle;
  std::string connectSpeed;
  std::string bbsId;
  std::optional<int> recordNumber;
  std::string realName;
  std::string alias;
  int securityLevel = 0;
  int minutesLeft = 0;
  int emulation = 0;
  int node = 0;
};

constexpr size_t kDoor32SysLines = 11;

Door32Sys DecodeDoor32Sys(std::string_view text);

}  // namespace zendaro
