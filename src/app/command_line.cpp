/*
 * Turns the program's arguments into a command with its operands or a usage error, and prints the
 * answers that need nothing but text. ParseCommandLine does no input or output: it looks the first
 * word up in the option table, or else takes the words as a visit's operands. What it finds wrong
 * travels in the result, as a usage error with or without a message. RunInformation later writes
 * that message, or the help or version text, to the streams it is given.
 */
#include "app/command_line.h"

#include "door/session.h"

namespace zendaro {
namespace {

// One row of the option table. Names are compared whole, so a shortened "--play" is an unknown
// option.
struct Option {
  const char* name;
  CommandKind kind;
  bool takesOperands;  // the command checks its own operands
};

// Every option the door knows. A new one gets its entry here, its kind above, and its branch
// in main(), where the Platform it needs is built.
constexpr Option kOptions[] = {
    {"--help", CommandKind::kHelp, false},        // also -h
    {"--version", CommandKind::kVersion, false},  // also -V
    {"--players", CommandKind::kPlayers, true},  {"--bulletins", CommandKind::kBulletins, true},
    {"--monitor", CommandKind::kMonitor, true},
};

// Shared by the usage and help texts so the two can't disagree. It ends in a newline, and both
// callers continue straight after it.
constexpr const char* kSynopsis =
    "usage: zendaro [--] DROPFILE [/N]\n"
    "       zendaro --players [reset AMOUNT]\n"
    "       zendaro --bulletins\n"
    "       zendaro -h | --help | -V | --version\n"
    "       zendaro --monitor [NODE]\n";

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine command;
  if (args.empty()) {
    command.kind = CommandKind::kUsageError;
    return command;
  }
  // A copy, so the short forms can be rewritten to the names in the table. Messages then show the
  // long form: "-h x" is answered with "--help takes no arguments".
  std::string first = args.front();
  if (first == "-h") first = "--help";
  if (first == "-V") first = "--version";
  // rfind with position 0 is a prefix test. A bare "--" is left for the visit loop below, which is
  // why "-- --players" is a visit with the operand "--players".
  if (first.rfind("--", 0) == 0 && first != "--") {
    for (const Option& option : kOptions) {
      if (first != option.name) continue;
      command.kind = option.kind;
      // "--players reset 100" leaves "reset" and "100" here.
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
  // A visit. A word starting with '-' is a mistyped option, not a drop file to go looking
  // for; after "--" every word is the host's, whatever it starts with.
  bool optionsEnded = false;
  // On success the kind stays as CommandLine initialises it. With "-- -drop /2" the operands are
  // "-drop" and "/2"; a second "--" would be kept as an operand.
  for (const std::string& arg : args) {
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && !arg.empty() && arg[0] == '-') {
      command.kind = CommandKind::kUsageError;
      command.error = "zendaro: unknown option " + arg;
      // Drops words gathered before the bad one, so a refused line carries no partial operands.
      command.operands.clear();
      return command;
    }
    command.operands.push_back(arg);
  }
  // Reached with no operands when the line was just "--". There is no message, so the usage text
  // appears alone.
  if (command.operands.empty()) command.kind = CommandKind::kUsageError;
  return command;
}

// Has no newline, because HelpText carries on the same line with a comma.
std::string VersionText() {
  return std::string(kDoorName) + " " + kDoorVersion;
}

std::string UsageText() {
  // The std::string is needed: kSynopsis is a pointer, and two C strings can't be joined with +.
  return std::string(kSynopsis) + "Run 'zendaro --help' for more.\n";
}

std::string HelpText() {
  return VersionText() +
         ", a multi-player baccarat door.\n"
         "\n" +
         kSynopsis +
         "\n"
         "A visit: the host runs the door in the door directory with the drop file it wrote\n"
         "for the caller: PCBOARD.SYS (read, and written back at the end), DOOR32.SYS,\n"
         "DOOR.SYS, DORINFOn.DEF or CHAIN.TXT (only read), or the directory holding one,\n"
         "names in any case. /N when several nodes share the door directory: each player\n"
         "record is locked while it is written.\n"
         "\n"
         "The door directory:\n"
         "  ZENDARO       the configuration: bulletin path, time stakes, enrolment (required)\n"
         "  ZENDARO.INI   the installation settings, Key = Value a line (optional): BbsName,\n"
         "                SysOpFirstName, SysOpLastName, COM1, COM2, Shell, Telnet,\n"
         "                CallerCharset, ClearScreen, ScoresPage\n"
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
         "--players reset AMOUNT sets every balance to AMOUNT (0 or more) for a new season,\n"
         "asking first at a terminal. Both take the record locks a visit takes, so they are\n"
         "safe while nodes play.\n"
         "\n"
         "--bulletins rewrites the top-ten bulletins (and the scores page) from the\n"
         "player file as it stands, as a node does after every game for dollars: for\n"
         "cron, after a restore or a reset.\n"
         "\n"
         "-h is --help and -V is --version. Any other word starting with '-' is an unknown\n"
         "option; a drop file whose path starts with '-' goes after '--'.\n"
         "\n"
         "The manual page: man 6 zendaro. The SysOp's guide: SYSOP.md in share/doc/zendaro\n"
         "under the installation prefix (/usr/local/share/doc/zendaro by default).\n";
}

// Returns the exit code: 0 for help and version, 2 for any other kind, which is answered as a
// usage error on `err`. Kinds that run a command must therefore be dispatched before this is
// called.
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
