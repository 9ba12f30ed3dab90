#pragma once
// What the door's command line asks for. The host starts a visit with the drop file's path
// (and "/N"); the SysOp runs the options by hand. An option is the first argument: "--NAME",
// or "-h" and "-V" for --help and --version. Any other argument starting with '-' is an
// unknown option (exit 2) unless it follows "--", which ends the options: a drop file whose
// path starts with '-' is given as "zendaro -- -PATH". What is left of a visit's command line
// (without the "--") is handed to start-up as it stands.
#include <ostream>
#include <string>
#include <vector>

namespace zendaro {

enum class CommandKind {
  kVisit,       // a visit: the drop file and "/N"
  kHelp,        // --help
  kVersion,     // --version
  kPlayers,     // --players [reset AMOUNT]
  kBulletins,   // --bulletins
  kMonitor,     // --monitor [NODE]: the operands are checked by the monitor
  kUsageError,  // nothing at all, or an option the door does not know
};

struct CommandLine {
  CommandKind kind = CommandKind::kVisit;
  std::vector<std::string> operands;  // the words after the option; a visit's words
  std::string error;                  // kUsageError: the line naming what is wrong, or ""
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);

// "Zendaro 1.0".
std::string VersionText();
// The synopsis and where to read more: what a usage error shows.
std::string UsageText();
// The synopsis, the drop-file kinds, the door directory's files, the settings file and where
// the manual page and the SysOp's guide are.
std::string HelpText();

// Help, version and usage errors: writes what they show to `out` or `err` and returns the
// exit code (0 for help and version, 2 for a usage error). Touches no file.
int RunInformation(const CommandLine& command, std::ostream& out, std::ostream& err);

}  // namespace zendaro
