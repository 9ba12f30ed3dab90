#pragma once
// The installation settings file "ZENDARO.INI". Lines are "Key = Value"; blank lines and lines
// starting with '#' or ';' are ignored; keys match without regard to case; an empty value
// leaves the default. Keys and defaults:
//   BbsName          the BBS's name in the farewell and return messages   (empty)
//   SysOpFirstName   the SysOp's first name                                "The"
//   SysOpLastName    the SysOp's last name                                 "SysOp"
//   COM1, COM2       where the line of each port is: "stdio", "fd:N" or a device path ("stdio")
//   Shell            the SysOp's command interpreter                       (empty: not set)
//   Telnet           auto, yes or no: whether the caller's line speaks telnet;
//                    auto: when it is a TCP socket handed over by number      auto
//   CallerCharset    cp437, utf8 or auto: the caller's terminal; with utf8 the door's bytes
//                    are translated to UTF-8 at the line (the local screen and
//                    the bulletin files stay code page 437); auto asks the
//                    caller's terminal at the start of each visit             cp437
//   ClearScreen      formfeed or ansi: how the caller's screen is cleared; ansi
//                    sends ESC [2J ESC [H after the form feed (with colour on) formfeed
//   ScoresPage       where to write the HTML scores page for the board's web site,
//                    whenever the bulletins are written                      (empty: none)
// A value that is none of a setting's choices is named and leaves the default.
#include <string>
#include <string_view>
#include <vector>

#include "base/telnet_mode.h"

namespace zendaro {

inline constexpr const char* kSettingsFileName = "ZENDARO.INI";

struct Settings {
  std::string BbsName;
  std::string SysOpFirstName = "The";
  std::string SysOpLastName = "SysOp";
  std::string com1 = "stdio";
  std::string com2 = "stdio";
  std::string shell;
  TelnetMode telnet = TelnetMode::kAuto;
  bool utf8Caller = false;    // CallerCharset = utf8
  bool charsetProbe = false;  // CallerCharset = auto
  bool ansiClear = false;     // ClearScreen = ansi
  std::string ScoresPage;     // a file path; empty: no page
  // One line for the SysOp per line of the file that was not understood.
  std::vector<std::string> notes;
};

// Parses the text of a settings file over the defaults. Never fails.
Settings ParseSettings(std::string_view text);

}  // namespace zendaro
