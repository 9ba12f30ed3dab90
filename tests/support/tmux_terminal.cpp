/*
 * Drives a program inside a detached tmux session by running a separate tmux command for each
 * operation. An object has its own socket and config file, and its calls address the session named
 * t on that server. Start creates the session, so it comes before reading the screen or sending
 * keys. Destruction kills the server before removing both files.
 */
#include "support/tmux_terminal.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "env/clock.h"
#include "os/system_clock.h"
#include "support/run_program.h"

namespace zendaro::test {

// Tries fixed paths in order instead of searching PATH; Start returns false when none is
// executable.
std::string TmuxTerminal::Program() {
  for (const char* p : {"/usr/bin/tmux", "/usr/local/bin/tmux", "/bin/tmux"})
    if (::access(p, X_OK) == 0) return p;
  return "";
}

namespace {
// Each terminal gets a server of its own, however many share a directory.
int g_terminals = 0;
}  // namespace

// The counter is raised for the socket name and only read for the config name, so both carry the
// same number. This relies on socket_ being initialised before config_.
TmuxTerminal::TmuxTerminal(const std::string& workDir)
    : socket_(workDir + "/tmux" + std::to_string(++g_terminals) + ".sock"),
      config_(workDir + "/tmux" + std::to_string(g_terminals) + ".conf") {
  // "screen" is in every terminfo database; the pane stays when its command ends.
  std::ofstream(config_) << "set -g default-terminal screen\n"
                            "set -g remain-on-exit on\n"
                            "set -g status off\n"
                            "set -g escape-time 0\n";
}

TmuxTerminal::~TmuxTerminal() {
  Close();
  ::unlink(socket_.c_str());
  ::unlink(config_.c_str());
}

void TmuxTerminal::Close() {
  if (started_) Tmux({"kill-server"});
  started_ = false;
}

// Callers see standard output alone, so they judge success by the text that comes back.
std::string TmuxTerminal::Tmux(const std::vector<std::string>& args) const {
  std::vector<std::string> all = {"-u", "-S", socket_, "-f", config_};
  all.insert(all.end(), args.begin(), args.end());
  return RunProgram("/", all, {"PATH=/usr/bin:/bin", "LANG=C.UTF-8", "HOME=/"}, Program(), 10).out;
}

bool TmuxTerminal::Start(const std::string& directory, const std::vector<std::string>& command,
                         int cols, int rows) {
  if (Program().empty()) return false;
  std::vector<std::string> args = {
      "new-session",        "-d", "-s",     "t", "-x", std::to_string(cols), "-y",
      std::to_string(rows), "-c", directory};
  args.insert(args.end(), command.begin(), command.end());
  Tmux(args);
  // Set whatever new-session printed, so Close still sends kill-server when the check below fails.
  started_ = true;
  return CommandPid() > 0;
}

std::string TmuxTerminal::Screen() const {
  return Tmux({"capture-pane", "-p", "-t", "t"});
}

bool TmuxTerminal::WaitFor(const std::string& text, double timeoutSeconds) const {
  const double deadline = MonotonicSeconds() + timeoutSeconds;
  // The screen is checked at least once, even with a zero timeout.
  do {
    if (Screen().find(text) != std::string::npos) return true;
  } while (MonotonicSeconds() < deadline);
  return false;
}

void TmuxTerminal::Keys(const std::vector<std::string>& names) const {
  std::vector<std::string> args = {"send-keys", "-t", "t"};
  args.insert(args.end(), names.begin(), names.end());
  Tmux(args);
}

void TmuxTerminal::Type(const std::string& text) const {
  // With -l the text is typed literally; otherwise "Enter" would press that key.
  Tmux({"send-keys", "-t", "t", "-l", text});
}

int TmuxTerminal::CommandPid() const {
  std::string out = Tmux({"display-message", "-p", "-t", "t", "#{pane_dead}:#{pane_pid}"});
  // A live pane answers like 0:4321, and the digits after the colon give 4321. A dead pane starts
  // with 1 and yields 0, as does an empty answer.
  if (out.rfind("0:", 0) != 0) return 0;
  return std::atoi(out.c_str() + 2);
}

bool TmuxTerminal::WaitEnded(double timeoutSeconds) const {
  const double deadline = MonotonicSeconds() + timeoutSeconds;
  do {
    if (Tmux({"display-message", "-p", "-t", "t", "#{pane_dead}"}).rfind("1", 0) == 0) return true;
  } while (MonotonicSeconds() < deadline);
  return false;
}

}  // namespace zendaro::test
