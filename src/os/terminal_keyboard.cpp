#include "os/terminal_keyboard.h"

#include <curses.h>
#include <poll.h>

namespace zendaro {

namespace {

struct KeyEntry {
  int code;
  unsigned char scan;
};

// Keys the door ignores but must not take for text: the PC scan codes they had.
constexpr KeyEntry kSpecialKeys[] = {
    {KEY_HOME, 71}, {KEY_UP, 72},     {KEY_PPAGE, 73},  {KEY_LEFT, 75}, {KEY_RIGHT, 77},
    {KEY_END, 79},  {KEY_DOWN, 80},   {KEY_NPAGE, 81},  {KEY_IC, 82},   {KEY_DC, 83},
    {KEY_BTAB, 15}, {KEY_F(11), 133}, {KEY_F(12), 134}, {KEY_A1, 71},   {KEY_A3, 73},
    {KEY_B2, 76},   {KEY_C1, 79},     {KEY_C3, 81},
};

// The cursor and editing keys in both their ANSI and application forms.
struct KeySequence {
  const char* sequence;
  int code;
};
constexpr KeySequence kBothForms[] = {
    {"\x1b[A", KEY_UP},    {"\x1bOA", KEY_UP},    {"\x1b[B", KEY_DOWN}, {"\x1bOB", KEY_DOWN},
    {"\x1b[C", KEY_RIGHT}, {"\x1bOC", KEY_RIGHT}, {"\x1b[D", KEY_LEFT}, {"\x1bOD", KEY_LEFT},
    {"\x1b[H", KEY_HOME},  {"\x1bOH", KEY_HOME},  {"\x1b[F", KEY_END},  {"\x1bOF", KEY_END},
};

// Alt with a letter or digit, as the PC keyboard reported it.
unsigned char AltScan(int c) {
  static constexpr unsigned char kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                 36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                 31, 20, 22, 47, 17, 45, 21, 44};
  if (c >= 'a' && c <= 'z') return kLetters[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetters[c - 'A'];
  if (c >= '1' && c <= '9') return static_cast<unsigned char>(kScanAlt1 + (c - '1'));
  // Alt-! is the PC's Alt on the key that carries "1" and "!": a terminal sends whichever
  // of the two Shift gave, and neither may end up typed into the caller's reply.
  if (c == '!') return kScanAlt1;
  if (c == '0') return 129;
  return 0;
}

std::string DecodeOne(int code) {
  if (code >= KEY_F(1) && code <= KEY_F(10))
    return ExtendedKey(static_cast<unsigned char>(kScanF1 + (code - KEY_F(1))));
  // Shifted F1..F10 (terminfo's F13..F22).
  if (code >= KEY_F(13) && code <= KEY_F(22))
    return ExtendedKey(static_cast<unsigned char>(84 + (code - KEY_F(13))));
  if (code == '\r' || code == '\n' || code == KEY_ENTER) return "\r";
  if (code == KEY_BACKSPACE || code == 127 || code == 8) return "\b";
  for (const auto& k : kSpecialKeys)
    if (k.code == code) return ExtendedKey(k.scan);
  if (code >= 0 && code <= 255) return std::string(1, static_cast<char>(code));
  return "";  // resize, mouse and keys without a PC counterpart
}

}  // namespace

DecodedKey DecodeTerminalKey(std::span<const int> codes) {
  int first = codes[0];
  if (first == 27) {
    int next = codes.size() > 1 ? codes[1] : kNoFollowingKey;
    if (unsigned char scan = next >= 0 && next <= 255 ? AltScan(next) : 0)
      return {ExtendedKey(scan), 2};
    return {"\x1b", 1};
  }
  return {DecodeOne(first), 1};
}

void TerminalKeyboard::Start(int inputFd) {
  // terminfo names one form of each cursor key (xterm's application mode, ESC O A), but
  // terminals send the other (ESC [ A) as often; left out, an arrow would come through as
  // ESC, "[" and a letter taken for typing.
  for (const auto& k : kBothForms) define_key(k.sequence, k.code);
  fd_ = inputFd;
  started_ = true;
}

void TerminalKeyboard::Stop() {
  started_ = false;
  fd_ = -1;
}

std::string TerminalKeyboard::ReadKey() {
  while (started_) {
    int first = getch();
    if (first == ERR) {
      // A terminal that has gone (its window closed) polls ready for ever: stop watching it
      // so the door's waits keep blocking on the line alone.
      struct pollfd p = {fd_, POLLIN, 0};
      if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) fd_ = -1;
      return "";
    }
    int codes[2] = {first, kNoFollowingKey};
    size_t count = 1;
    if (first == 27) {
      // curses has already waited its escape delay for a known sequence; this short wait
      // catches the key that follows ESC as the Alt prefix.
      timeout(kEscapeDelayMs);
      int next = getch();
      nodelay(stdscr, TRUE);
      if (next != ERR) codes[count++] = next;
    }
    DecodedKey k = DecodeTerminalKey(std::span<const int>(codes, count == 1 ? 1 : 2));
    if (k.consumed < count) ungetch(codes[1]);
    if (!k.key.empty()) return k.key;
  }
  return "";
}

void TerminalKeyboard::Beep() {
  if (started_) beep();
}

}  // namespace zendaro
