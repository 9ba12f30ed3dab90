// Wires the real platform to a Door and runs one visit. The only exit point of the program.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/bulletins_command.h"
#include "app/command_line.h"
#include "app/monitor_client.h"
#include "app/players_command.h"
#include "door/door.h"
#include "game/rankings.h"
#include "os/monitor_server.h"
#include "os/mount_warning.h"
#include "os/poll_waiter.h"
#include "os/posix_files.h"
#include "os/posix_line.h"
#include "os/posix_shell.h"
#include "os/posix_stop_signals.h"
#include "os/system_clock.h"
#include "os/terminal_console.h"
#include "os/terminal_keyboard.h"
#include "screen/local_screen.h"
#include "screen/monitored_keyboard.h"
#include "visit/early_reports.h"
#include "visit/visit.h"

extern char** environ;

namespace {

// The player-file and bulletin commands need only the files and the clock (to wait for a
// node's lock, to date the scores page).
int RunPlayers(const zendaro::CommandLine& command) {
  using namespace zendaro;
  SystemClock clock;
  PosixFiles files;
  if (command.kind == CommandKind::kBulletins)
    return RunBulletinsCommand(files, clock, command.operands, std::cout, std::cerr);
  // A SysOp at a terminal confirms a reset; a script or cron job is not asked.
  const bool terminal = ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
  return RunPlayersCommand(files, clock, command.operands, std::cout, std::cerr,
                           terminal ? &std::cin : nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zendaro;
  // A file-size limit (ulimit -f) must give a write that fails with EFBIG, which the door
  // reports like a full disk with nothing half written, not a death mid-settlement.
  ::signal(SIGXFSZ, SIG_IGN);
  // The options are settled before anything of a visit is built: they touch no file but for
  // the player file's commands, and no terminal but for the monitor's.
  const std::vector<std::string> args(argv + 1, argv + argc);
  const CommandLine command = ParseCommandLine(args);
  switch (command.kind) {
    case CommandKind::kVisit:
      break;
    case CommandKind::kPlayers:
    case CommandKind::kBulletins:
      return RunPlayers(command);
    case CommandKind::kHelp:
    case CommandKind::kVersion:
    case CommandKind::kUsageError:
      return RunInformation(command, std::cout, std::cerr);
    case CommandKind::kMonitor:
      return RunMonitor(command.operands);
  }

  // Before the door opens anything: the descriptors the host handed over.
  PosixLineOpener lineOpener;
  lineOpener.NoteInheritedDescriptors();
  // First of all: from here on a host's SIGHUP or SIGTERM ends the visit the orderly way.
  PosixStopSignals stopSignals(PosixStopSignals::Lifetime::kUntilExit);
  // Once the host has asked, nothing waits on a caller who takes nothing.
  lineOpener.GiveUpOnStop(stopSignals.PollFd());
  SystemClock clock;
  PosixFiles files;
  LocalScreen screen;
  TerminalKeyboard terminalKeyboard;
  // The SysOp's monitor, when the visit offers one: its keys join the terminal's.
  MonitorServer monitor(screen, ".");
  MonitoredKeyboard keyboard(terminalKeyboard, monitor);
  PollWaiter waiter;
  waiter.Watch(&monitor);
  waiter.Watch(&stopSignals);
  // Start-up takes the terminal (console.Start()) when the caller is not on it; the shell
  // hands it over to the interpreter and takes it back.
  TerminalConsole console(screen, &terminalKeyboard);
  PosixShell shell(&console, &lineOpener, &stopSignals);

  Platform platform;
  platform.clock = &clock;
  platform.files = &files;
  platform.screen = &screen;
  platform.keyboard = &keyboard;
  platform.waiter = &waiter;
  platform.lineOpener = &lineOpener;
  platform.shell = &shell;
  platform.console = &console;
  platform.monitor = &monitor;
  platform.stopSignals = &stopSignals;
  platform.args = command.operands;
  platform.stdioIsTerminal = StandardStreamsAreTerminal;
  platform.errorLine = [](const std::string& line) { WriteStandardErrorLine(line); };
  for (char** e = environ; e && *e; ++e) platform.environment.emplace_back(*e);
  // The door runs in the door directory.
  platform.lossyMountWarning = [] {
    char here[4096];
    return ::getcwd(here, sizeof here) ? LossyMountWarningFor(here, "/proc") : std::string();
  };

  bool shown = false;
  std::vector<std::string> reports;
  bool stderrIsCaller = false;
  {
    Door door(platform);
    RunVisit(door);
    // A game settled on a way out that skipped the closing screen still gets its bulletins.
    WriteDueBulletins(door);
    // The line goes before the terminal is given back.
    door.line.reset();
    door.closedLine.reset();
    // Reports from before the line was open were seen by nobody: they stay on the terminal
    // when it is the SysOp's, like the farewell does.
    shown = console.Started() || ReportsBelongOnTerminal(door);
    reports = door.sysOpReports;
    stderrIsCaller = lineOpener.WouldBeCaller(STDERR_FILENO, PossibleCallerLines(door));
  }
  // Like the PC screen the door ran on, the terminal keeps what the visit last showed.
  console.Stop();
  if (shown) std::fputs(SessionAreaText(screen).c_str(), stdout);
  std::fflush(stdout);
  if (!stderrIsCaller)
    for (const std::string& report : reports) std::fprintf(stderr, "%s\n", report.c_str());
  return 0;
}
