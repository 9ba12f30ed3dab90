#pragma once
// The local screen shown on the SysOp's terminal with ncursesw. The LocalScreen model stays
// the truth: the view only paints it (cell by cell, code page 437 as Unicode, PC colours as
// curses colours), so it can always repaint from scratch (after the shell, after a resize).
// An 80x24 terminal shows rows 2 to 25 (all but the top row of the caller's area); one smaller
// than that shows the top left part and, on its last row, that it is too small. Curses is never
// told of more than the 80x26 drawn (a terminal above 1000x1000 counts as 1000x1000), so a
// huge terminal costs no more than a small one. In a locale that is not UTF-8 the line and block
// characters come from the terminal's line-drawing set, and what the locale lacks shows as ASCII
// stand-ins. The terminal is given back on Stop, on destruction, on SIGTERM, SIGINT and SIGQUIT
// that nothing else handles (restored from the signal handler with async-signal-safe calls only,
// then the signal's default action) and on std::terminate.
#include <cstdint>
#include <string>

#include "env/local_console.h"
#include "os/terminal_keyboard.h"
#include "screen/local_screen.h"

namespace zendaro {

// A PC text attribute in curses terms.
struct CursesColour {
  short fg;  // curses colour number
  short bg;
  bool bold;  // how a bright foreground shows on a terminal of only 8 colours
};
// `colours`: how many colours the terminal has (COLORS).
CursesColour CursesColourFor(unsigned char attr, int colours);

class TerminalConsole : public LocalConsole {
 public:
  // `keyboard` (may be null) is started and stopped with the view. Both must remain live
  // while the console is.
  TerminalConsole(const LocalScreen& screen, TerminalKeyboard* keyboard);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  bool Start() override;
  void Present() override;
  void Suspend() override;
  void Resume() override;
  void Stop() override;
  bool Started() const { return started_; }
  struct Size {
    int rows = 0, cols = 0;
  };
  // A line of plain text under the 80x25 area (row 26), shown when the terminal has one.
  void SetFooter(const std::string& text);

 private:
  void Paint();
  // Screen cell `row`, `col` on the terminal's row `y` (from 0).
  void PaintCell(int row, int col, int y);
  // The size curses is given: the terminal's, but no more than is drawn.
  Size CursesSize() const;
  // After SIGWINCH: the new size, curses resized to what it draws.
  void TakeResize();
  short PairFor(unsigned char attr, bool* bold);

  const LocalScreen& screen_;
  TerminalKeyboard* keyboard_;
  bool started_ = false;
  bool suspended_ = false;
  bool painted_ = false;
  bool wide_ = true;         // the locale can show Unicode
  bool inLocale_[256] = {};  // without it: the locale still has that byte's character
  uint64_t paintedVersion_ = 0;
  std::string footer_;
  bool footerPainted_ = true;
  int paintedLines_ = 0, paintedCols_ = 0;
  Size size_;  // the terminal's size as the kernel gives it, held to 1000x1000
  int colours_ = 0;
  bool sixteen_ = false;
};

}  // namespace zendaro
