#pragma once
// The installation settings file "ZENDARO.INI". Lines are "Key = Value"; blank lines and lines
// starting with '#' or ';' are ignored; keys match without regard to case; an empty value
// leaves the default. Keys and defaults:
//   BbsName          the BBS's name in the farewell and return messages   (empty)
//   SysOpFirstName   the SysOp's first name                                "The"
//   SysOpLastName    the SysOp's last name                                 "SysOp"
//   COM1, COM2       where the line of each port is: "stdio", "fd:N" or a device path ("stdio")
//   Shell            the SysOp's command interpreter                       (empty: not set)
#include <string>
#include <string_view>
#include <vector>

namespace zendaro {

inline constexpr const char* kSettingsFileName = "ZENDARO.INI";

struct Settings {
  std::string BbsName;
  std::string SysOpFirstName = "The";
  std::string SysOpLastName = "SysOp";
  std::string com1 = "stdio";
  std::string com2 = "stdio";
  std::string shell;
  // One line for the SysOp per line of the file that was not understood.
  std::vector<std::string> notes;
};

// Parses the text of a settings file over the defaults. Never fails.
Settings ParseSettings(std::string_view text);

}  // namespace zendaro
