#pragma once
// A terminal the test can read: a detached tmux session, on a server of its own (a private
// socket in `workDir`), running one command. The test reads the screen as the terminal shows
// it and types keys by their tmux names ("F1", "Escape", "C-]") or as literal text.
//
//   TmuxTerminal term(dir);
//   ASSERT_TRUE(term.Start(dir, {ZENDARO_BINARY, "--monitor", "3"}, 80, 26));
//   ASSERT_TRUE(term.WaitFor("(F3)=Help?", 10)) << term.Screen();
//   term.Keys({"F1"});
//
// No sleeps: WaitFor polls the screen until the text shows or the deadline passes. The pane
// stays after its command ends, so what it last showed can still be read. The server is
// killed when the object goes.
#include <string>
#include <vector>

namespace zendaro::test {

class TmuxTerminal {
 public:
  // The tmux program, or "" when it is not installed.
  static std::string Program();

  explicit TmuxTerminal(const std::string& workDir);
  ~TmuxTerminal();
  TmuxTerminal(const TmuxTerminal&) = delete;
  TmuxTerminal& operator=(const TmuxTerminal&) = delete;

  // Runs `command` (the program's path and its arguments) in `directory` on a terminal of
  // `cols` x `rows` with a UTF-8 locale.
  bool Start(const std::string& directory, const std::vector<std::string>& command, int cols,
             int rows);
  // The screen as shown, a line for each row, trailing blanks dropped.
  std::string Screen() const;
  // Polls the screen until `text` shows; false at the deadline.
  bool WaitFor(const std::string& text, double timeoutSeconds) const;
  void Keys(const std::vector<std::string>& names) const;
  void Type(const std::string& text) const;
  // The process id of the command running in the pane (0 when none).
  int CommandPid() const;
  // Polls until the command has ended; false at the deadline.
  bool WaitEnded(double timeoutSeconds) const;
  // Closes the terminal under the command, as a SysOp closing the window does.
  void Close();

 private:
  std::string Tmux(const std::vector<std::string>& args) const;

  std::string socket_, config_;
  bool started_ = false;
};

}  // namespace zendaro::test
