#pragma once
// The SysOp's keys read from the terminal through curses (keypad mode, terminfo). The
// decoding is a pure function over a table so it can be checked without a terminal.
#include <cstddef>
#include <span>
#include <string>

#include "env/keyboard.h"

namespace zendaro {

// What curses handed over after ESC when nothing followed within the escape delay.
constexpr int kNoFollowingKey = -1;

struct DecodedKey {
  std::string key;      // the door's key; "" for one the door has no use for (a resize)
  size_t consumed = 0;  // how many codes it took (1, or 2 for ESC and its follower)
};

// Decodes the key at the start of `codes`: curses key codes (KEY_F(n), KEY_UP, ...) or input
// bytes. ESC is taken with the code after it (kNoFollowingKey when none came): ESC "1" and
// ESC "!" are Alt-1, ESC and a letter or digit is that Alt key, anything else leaves ESC
// alone.
// F1..F10 become extended keys 59..68, Enter "\r", every backspace "\b", the cursor and
// editing keys their PC scan codes, other bytes themselves. REQUIRES: codes not empty.
DecodedKey DecodeTerminalKey(std::span<const int> codes);

// Reads the terminal that TerminalConsole has taken over. Headless until Start().
class TerminalKeyboard : public Keyboard {
 public:
  // Escape delay that tells a lone ESC from the start of a key sequence.
  static constexpr int kEscapeDelayMs = 50;

  // Called by the console once curses owns the terminal, and before it gives it up.
  void Start(int inputFd);
  void Stop();
  bool Started() const { return started_; }

  std::string ReadKey() override;
  // -1 before Start, after Stop, and once the terminal has hung up.
  int PollFd() const override { return started_ ? fd_ : -1; }
  void Beep() override;

 private:
  bool started_ = false;
  int fd_ = -1;
};

}  // namespace zendaro
