#pragma once
// Installation settings: the optional file "ZENDARO.INI" in the door directory (its format in
// formats/settings_file.h).
#include <string>

#include "door/door.h"

namespace zendaro {

// Reads "ZENDARO.INI" when it exists (a missing file gives the defaults) into door.settings,
// resolves the shell (ShellInterpreter), and names every line not understood (file, line
// number, key: door.settings.notes) on the local screen and in door.sysOpReports. A file that
// exists but cannot be read is a failure of its code.
void LoadSettings(Door& door);

// The interpreter the shell key runs: the Shell setting, else $SHELL when it is an absolute
// path, else /bin/sh. The settings, the shell key and the statistics all take it from here.
std::string ShellInterpreter(const Door& door);

}  // namespace zendaro
