#include "visit/settings.h"

#include <optional>

#include "base/failure.h"
#include "console/output.h"
#include "env/files.h"
#include "env/shell.h"

namespace zendaro {

void LoadSettings(Door& door) {
  std::string text;
  const std::optional<DoorFailure> failure = CatchFailure(
      door, [&] { text = ReadWholeFile(door.files(), kSettingsFileName); },
      // The file is optional; any other trouble with it is the SysOp's to hear about.
      [](const DoorFailure& f) { return f.code == kFileNotFound; });
  door.settings = ParseSettings(text);
  door.settings.shell = ShellInterpreter(door);
  // A typo on the local screen alone goes by in a moment, and under a host nobody watches
  // that screen: each note is a line of standard error too.
  for (const std::string& note : door.settings.notes) {
    ShowLocalLine(door, note);
    door.sysOpReports.push_back("zendaro: " + note);
  }
}

std::string ShellInterpreter(const Door& door) {
  return ChooseInterpreter(door.settings.shell,
                           EnvironmentValue(door.platform, "SHELL").value_or(""));
}

}  // namespace zendaro
