#include "os/terminal_console.h"

#include <curses.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>

#include "base/cp437.h"

namespace zendaro {

namespace {

// What the signal handlers need to give the terminal back, prepared while it is safe.
struct RestoreState {
  volatile sig_atomic_t active = 0;
  termios saved{};
  char reset[512];
  size_t resetLength = 0;
};
RestoreState g_restore;

constexpr int kRestoreSignals[] = {SIGTERM, SIGINT, SIGQUIT};
struct sigaction g_previous[3];
bool g_installed[3] = {};
std::terminate_handler g_previousTerminate = nullptr;

// A resize of the SysOp's terminal, noted by the handler and taken by the next Present.
// The door's own handler keeps ncurses from installing its own, which would make curses
// windows of the terminal's whole size on the way.
volatile sig_atomic_t g_resized = 0;
struct sigaction g_previousWinch;
bool g_winchInstalled = false;

void OnResize(int) {
  g_resized = 1;
}

// The most the view believes of a terminal's size: a bigger one draws the same 80x25 anyway.
constexpr int kMostRows = 1000, kMostCols = 1000;
// What curses is given to draw on: the screen and the footer row under it.
constexpr int kDrawnRows = LocalScreen::kRows + 1, kDrawnCols = LocalScreen::kCols;

// The terminal's size from the kernel, held to kMostRows x kMostCols; 0 x 0 when unknown.
TerminalConsole::Size KernelSize() {
  struct winsize ws = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return {};
  return {ws.ws_row < kMostRows ? ws.ws_row : kMostRows,
          ws.ws_col < kMostCols ? ws.ws_col : kMostCols};
}

// Sets an environment variable for a moment and puts it back as it was.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

void RestoreTerminalNow() {
  if (!g_restore.active) return;
  g_restore.active = 0;
  ssize_t ignored = write(STDOUT_FILENO, g_restore.reset, g_restore.resetLength);
  (void)ignored;
  tcsetattr(STDIN_FILENO, TCSANOW, &g_restore.saved);
}

void OnFatalSignal(int sig) {
  int saved = errno;
  RestoreTerminalNow();
  signal(sig, SIG_DFL);
  raise(sig);  // delivered once the handler returns
  errno = saved;
}

void OnTerminate() {
  RestoreTerminalNow();
  if (g_previousTerminate) g_previousTerminate();
  std::abort();
}

// A terminfo string without its delay padding ("$<5>"), appended when the terminal has it.
void AppendCapability(const char* name) {
  char* cap = tigetstr(const_cast<char*>(name));
  // (char*)-1 is how terminfo says "not a string capability".
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) return;
  for (const char* p = cap; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    if (g_restore.resetLength + 1 >= sizeof g_restore.reset) return;
    g_restore.reset[g_restore.resetLength++] = *p;
  }
}

constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The pair of an attribute on an 8-colour terminal: light grey on black is pair 0.
short Pair8(unsigned char attr) {
  return static_cast<short>(((attr >> 4) & 7) * 8 + (7 - (attr & 7)));
}

}  // namespace

CursesColour CursesColourFor(unsigned char attr, int colours) {
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  CursesColour c;
  c.bg = kPcToCurses[bg];
  if (colours >= 16) {
    c.fg = static_cast<short>(kPcToCurses[fg & 7] + ((fg & 8) ? 8 : 0));
    c.bold = false;
  } else {
    c.fg = kPcToCurses[fg & 7];
    c.bold = (fg & 8) != 0;
  }
  return c;
}

namespace {

// newterm, unlike initscr, reports a terminal it cannot drive instead of exiting.
bool NewTerminal() {
  return newterm(nullptr, stdout, stdin) != nullptr;
}

}  // namespace

TerminalConsole::TerminalConsole(const LocalScreen& screen, TerminalKeyboard* keyboard)
    : screen_(screen), keyboard_(keyboard) {}

TerminalConsole::~TerminalConsole() {
  Stop();
}

bool TerminalConsole::Start() {
  if (started_) return true;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
  std::setlocale(LC_ALL, "");
  wide_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  // Another locale may still have some of the characters (a Latin-1 one has the accented
  // letters); those show as themselves.
  for (int b = 0; b < 256; ++b) {
    char32_t u = Cp437ToUnicode(static_cast<unsigned char>(b));
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    inLocale_[b] =
        u < 128 || std::wcrtomb(bytes, static_cast<wchar_t>(u), &state) != static_cast<size_t>(-1);
  }
  if (tcgetattr(STDIN_FILENO, &g_restore.saved) != 0) return false;
  if (!g_winchInstalled) {
    struct sigaction winch = {};
    winch.sa_handler = OnResize;
    sigemptyset(&winch.sa_mask);
    g_winchInstalled = sigaction(SIGWINCH, &winch, &g_previousWinch) == 0;
  }
  g_resized = 0;
  size_ = KernelSize();
  if (size_.rows > 0 && size_.cols > 0) {
    // Curses makes its windows as big as it believes the terminal is: a terminal of tens of
    // thousands of rows would cost gigabytes (and past 32767 breaks curses itself). It is told
    // no more than what is drawn; the environment is the one way to tell it before it starts,
    // and is put back at once, so nothing the door runs later inherits the numbers.
    const Size drawn = CursesSize();
    ScopedVariable rowsVariable("LINES", std::to_string(drawn.rows));
    ScopedVariable colsVariable("COLUMNS", std::to_string(drawn.cols));
    if (!NewTerminal()) return false;
  } else if (!NewTerminal()) {
    return false;
  }
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  set_escdelay(TerminalKeyboard::kEscapeDelayMs);
  colours_ = 0;
  sixteen_ = false;
  if (has_colors() && start_color() == OK) {
    if (COLORS >= 16 && COLOR_PAIRS >= 129) {
      sixteen_ = true;
      colours_ = 16;
      for (int a = 0; a < 128; ++a) {
        CursesColour c = CursesColourFor(static_cast<unsigned char>(a), 16);
        init_pair(static_cast<short>(1 + a), c.fg, c.bg);
      }
    } else if (COLOR_PAIRS >= 64) {
      // Only 64 pairs, pair 0 among them, which cannot be set: light grey on black, the
      // PC's own default, shows in the terminal's default colours and the other 63
      // combinations get pairs of their own (see Pair8).
      colours_ = 8;
      for (int bg = 0; bg < 8; ++bg) {
        for (int fg = 0; fg < 8; ++fg) {
          short pair = Pair8(static_cast<unsigned char>(fg | (bg << 4)));
          if (pair == 0) continue;
          CursesColour c = CursesColourFor(static_cast<unsigned char>(fg | (bg << 4)), 8);
          init_pair(pair, c.fg, c.bg);
        }
      }
    }
  }

  g_restore.resetLength = 0;
  AppendCapability("sgr0");
  AppendCapability("cnorm");
  AppendCapability("rmkx");
  AppendCapability("rmcup");
  struct sigaction sa = {};
  sa.sa_handler = OnFatalSignal;
  sigemptyset(&sa.sa_mask);
  // A signal the door already handles itself (a host's SIGTERM ends the visit the orderly
  // way, and the terminal is given back on that way out) keeps its handler.
  for (int i = 0; i < 3; ++i) {
    struct sigaction current;
    g_installed[i] = sigaction(kRestoreSignals[i], nullptr, &current) == 0 &&
                     !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL;
    if (g_installed[i]) sigaction(kRestoreSignals[i], &sa, &g_previous[i]);
  }
  g_previousTerminate = std::set_terminate(OnTerminate);
  g_restore.active = 1;

  started_ = true;
  suspended_ = false;
  painted_ = false;
  if (keyboard_) keyboard_->Start(STDIN_FILENO);
  Present();
  return true;
}

short TerminalConsole::PairFor(unsigned char attr, bool* bold) {
  CursesColour c = CursesColourFor(attr, colours_);
  *bold = c.bold;
  if (colours_ == 16) return static_cast<short>(1 + (attr & 0x7F));
  if (colours_ == 8) return Pair8(attr);
  return 0;
}

void TerminalConsole::PaintCell(int r, int c, int y) {
  const Cell& cell = screen_.At(r, c);
  bool bold = false;
  short pair = PairFor(cell.attr, &bold);
  attr_t attrs = bold ? A_BOLD : A_NORMAL;
  if (colours_ == 0) {
    if (cell.attr & 0x08) attrs |= A_BOLD;
    if (cell.attr & 0x70) attrs |= A_REVERSE;
  }
  char32_t u = Cp437ToUnicode(cell.ch);
  if (!wide_ && u >= 128 && !inLocale_[cell.ch]) {
    // Lines and blocks from the terminal's own line-drawing set, the rest as ASCII.
    NarrowGlyph g = Cp437Narrow(cell.ch);
    chtype ch = static_cast<unsigned char>(g.ascii);
    if (g.acs != 0 && (NCURSES_ACS(g.acs) & A_CHARTEXT) != 0) ch = NCURSES_ACS(g.acs);
    mvaddch(y, c - 1, ch | attrs | COLOR_PAIR(pair));
    return;
  }
  wchar_t text[2] = {static_cast<wchar_t>(u), 0};
  cchar_t cc;
  setcchar(&cc, text, attrs, pair, nullptr);
  mvadd_wch(y, c - 1, &cc);
}

TerminalConsole::Size TerminalConsole::CursesSize() const {
  return {size_.rows < kDrawnRows ? size_.rows : kDrawnRows,
          size_.cols < kDrawnCols ? size_.cols : kDrawnCols};
}

void TerminalConsole::TakeResize() {
  if (!g_resized) return;
  g_resized = 0;
  const Size now = KernelSize();
  if (now.rows <= 0 || now.cols <= 0) return;
  size_ = now;
  const Size drawn = CursesSize();
  if (drawn.rows != LINES || drawn.cols != COLS) resizeterm(drawn.rows, drawn.cols);
  // A terminal that grew or shrank shows whatever it kept: paint everything again.
  clearok(curscr, TRUE);
  painted_ = false;
}

void TerminalConsole::Paint() {
  const int termRows = size_.rows > 0 ? size_.rows : LINES;
  const int termCols = size_.cols > 0 ? size_.cols : COLS;
  // 80x24, the usual default, shows all but the caller's area's top row: rows 2 to 25 on its
  // 24 rows. Smaller than that: the top left part, and a last row that says why.
  const bool wide = termCols >= LocalScreen::kCols;
  const int skipped = wide && termRows == LocalScreen::kRows - 1 ? 1 : 0;
  const bool small = !wide || termRows < LocalScreen::kRows - 1;
  const int usable = small ? LINES - 1 : LINES;
  const int rows = usable + skipped < LocalScreen::kRows ? usable + skipped : LocalScreen::kRows;
  const int cols = COLS < LocalScreen::kCols ? COLS : LocalScreen::kCols;
  if (LINES != paintedLines_ || COLS != paintedCols_) {
    erase();
    clearok(curscr, TRUE);
  }
  for (int r = 1 + skipped; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) PaintCell(r, c, r - 1 - skipped);
  if (small && LINES > 0) {
    const std::string message = "Zendaro needs 80x24; this terminal is " +
                                std::to_string(termCols) + "x" + std::to_string(termRows);
    move(LINES - 1, 0);
    clrtoeol();
    attrset(A_REVERSE);
    addnstr(message.c_str(), COLS);
    attrset(A_NORMAL);
  }
  if (!small && LINES > LocalScreen::kRows) {
    move(LocalScreen::kRows, 0);
    clrtoeol();
    attrset(A_REVERSE);
    addnstr(footer_.c_str(), COLS);
    attrset(A_NORMAL);
  }
  footerPainted_ = true;
  int row = screen_.CursorRow(), col = screen_.CursorCol();
  if (row > skipped && row <= rows && col <= cols) {
    curs_set(1);
    move(row - 1 - skipped, col - 1);
  } else {
    curs_set(0);
  }
  paintedVersion_ = screen_.Version();
  paintedLines_ = LINES;
  paintedCols_ = COLS;
  painted_ = true;
}

void TerminalConsole::Present() {
  if (!started_ || suspended_) return;
  TakeResize();
  if (painted_ && footerPainted_ && paintedVersion_ == screen_.Version() &&
      paintedLines_ == LINES && paintedCols_ == COLS)
    return;
  Paint();
  refresh();
}

void TerminalConsole::SetFooter(const std::string& text) {
  if (text == footer_) return;
  footer_ = text;
  footerPainted_ = false;
}

void TerminalConsole::Suspend() {
  if (!started_ || suspended_) return;
  g_restore.active = 0;
  def_prog_mode();
  endwin();
  suspended_ = true;
}

void TerminalConsole::Resume() {
  if (!started_ || !suspended_) return;
  reset_prog_mode();
  suspended_ = false;
  g_resized = 1;  // the terminal may have changed size while the shell had it
  g_restore.active = 1;
  clearok(curscr, TRUE);
  painted_ = false;
  Present();
}

void TerminalConsole::Stop() {
  if (!started_) return;
  if (keyboard_) keyboard_->Stop();
  g_restore.active = 0;
  if (!suspended_) endwin();
  for (int i = 0; i < 3; ++i) {
    if (g_installed[i]) sigaction(kRestoreSignals[i], &g_previous[i], nullptr);
    g_installed[i] = false;
  }
  std::set_terminate(g_previousTerminate);
  g_previousTerminate = nullptr;
  if (g_winchInstalled) sigaction(SIGWINCH, &g_previousWinch, nullptr);
  g_winchInstalled = false;
  started_ = false;
  suspended_ = false;
}

}  // namespace zendaro
