/*
 * Sorts the arguments into a CommandLine and prints the texts that need no visit. ParseCommandLine
 * writes nothing itself: it puts the kind, the operands and any error text into its result, and
 * RunInformation turns that into output and an exit status. The usage and help texts share one
 * synopsis, so a changed command form is edited once.
 */
#include "visit/command_line.h"

#include "door/session.h"

namespace zendaro {
namespace {

// One row of the option table. An option with takesOperands false is refused here when anything
// follows it; for the others the operands pass through unchecked.
struct Option {
  const char* name;
  CommandKind kind;
  bool takesOperands;  // the command checks its own operands
};

// Every option the door knows. A new one gets its entry here, its kind above, and its branch
// in main(), where the Platform it needs is built.
constexpr Option kOptions[] = {
    {"--help", CommandKind::kHelp, false},
    {"--version", CommandKind::kVersion, false},
    {"--players", CommandKind::kPlayers, true},
    {"--monitor", CommandKind::kMonitor, true},
};

constexpr const char* kSynopsis =
    "usage: zendaro DROPFILE [/N]\n"
    "       zendaro --players [reset AMOUNT]\n"
    "       zendaro --help | --version\n"
    "       zendaro --monitor [NODE]\n";

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine command;
  if (args.empty()) {
    // No error text is set, so RunInformation prints the usage alone.
    command.kind = CommandKind::kUsageError;
    return command;
  }
  const std::string& first = args.front();
  // An argument without the leading "--" is taken for a visit: the result goes back as
  // constructed, with operands left empty, so "/N" has to be read from the arguments elsewhere.
  if (first.rfind("--", 0) != 0) return command;
  for (const Option& option : kOptions) {
    // The whole argument must match: "--help=x" or "--play" falls through to the unknown option
    // below.
    if (first != option.name) continue;
    command.kind = option.kind;
    // Everything after the option, in order: "--players reset 500" gives "reset" and "500".
    command.operands.assign(args.begin() + 1, args.end());
    if (!option.takesOperands && !command.operands.empty()) {
      command.kind = CommandKind::kUsageError;
      command.error = "zendaro: " + first + " takes no arguments";
    }
    return command;
  }
  command.kind = CommandKind::kUsageError;
  command.error = "zendaro: unknown option " + first;
  return command;
}

std::string VersionText() {
  return std::string(kDoorName) + " " + kDoorVersion;
}

std::string UsageText() {
  // The synopsis is a plain char pointer, so one side must be a std::string before + can join it
  // to a literal.
  return std::string(kSynopsis) + "Run 'zendaro --help' for more.\n";
}

std::string HelpText() {
  // VersionText() stands first for the same reason: it makes the whole chain a std::string.
  return VersionText() +
         ", a multi-player baccarat door.\n"
         "\n" +
         kSynopsis +
         "\n"
         "A visit: the host runs the door in the door directory with the drop file it wrote\n"
         "for the caller: PCBOARD.SYS (read, and written back at the end), DOOR32.SYS or\n"
         "DOOR.SYS (only read), or the directory holding one, names in any case. /N when\n"
         "several nodes share the door directory: each player record is locked while it is\n"
         "written.\n"
         "\n"
         "The door directory:\n"
         "  ZENDARO       the configuration: bulletin path, time stakes, enrolment (required)\n"
         "  ZENDARO.INI   the installation settings, Key = Value a line (optional): BbsName,\n"
         "                SysOpFirstName, SysOpLastName, COM1, COM2, Shell, Telnet,\n"
         "                CallerCharset\n"
         "  ZENDARO.INS   the instructions shown to callers\n"
         "  ZENUSERS      the player file\n"
         "  ZENDARO.LOG   the game log\n"
         "  DoorErro.rs!  one line for every visit that ended in a failure\n"
         "  monitor/      a socket for each node running a remote visit\n"
         "\n"
         "The monitor: 'zendaro --monitor NODE', run in the door directory by the door's own\n"
         "user or root, shows that node's local screen and status line and sends the SysOp's\n"
         "keys (F1..F10, Alt-1 and typing) to it; Ctrl-] detaches and the visit goes on.\n"
         "'zendaro --monitor' alone lists the running nodes.\n"
         "\n"
         "--players lists the player file of the current directory, one player a line;\n"
         "--players reset AMOUNT sets every balance to AMOUNT for a new season. Both take\n"
         "the record locks a visit takes, so they are safe while nodes play.\n"
         "\n"
         "The manual page: man 6 zendaro. The SysOp's guide: SYSOP.md in share/doc/zendaro\n"
         "under the installation prefix (/usr/local/share/doc/zendaro by default).\n";
}

// Returns the exit status: 0 for help and version, which go to `out`, and 2 for the rest, which
// goes to `err` and so stays out of piped output. The player and monitor commands would also end
// in the default branch, so they must be handled before this is called.
int RunInformation(const CommandLine& command, std::ostream& out, std::ostream& err) {
  switch (command.kind) {
    case CommandKind::kHelp:
      out << HelpText();
      return 0;
    case CommandKind::kVersion:
      out << VersionText() << '\n';
      return 0;
    default:
      if (!command.error.empty()) err << command.error << '\n';
      err << UsageText();
      return 2;
  }
}

}  // namespace zendaro
