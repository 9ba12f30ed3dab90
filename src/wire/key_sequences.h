#pragma once
// The caller's terminal sends its arrows, Delete, Home and function keys as ANSI sequences:
// ESC "[" parameters and a final byte (ESC "[" "A", ESC "[" "3" "~"), ESC "O" and one byte
// (F1 as ESC "O" "P"), or on some consoles ESC "[" "[" and one byte. None of them is a key the
// door takes, and their "[", "A" or "3~" must not arrive as typing: each complete sequence is
// one key that does nothing. A lone ESC stays ignored, and the byte after it counts as typed
// when it starts no sequence. A control byte (Enter, Backspace) or ESC inside a sequence
// ends it and is taken as itself, so a broken sequence never swallows the Enter.
#include <cstdint>

namespace zendaro {

class KeySequenceFilter {
 public:
  // Takes the next byte from the caller's line: the byte itself when it is a key of its own,
  // -1 when it belongs to a terminal's key sequence (ESC included).
  int Take(unsigned char byte);

 private:
  enum class State : uint8_t { kText, kEscape, kCsi, kCsiBracket, kSs3 };
  int Start(unsigned char byte);

  State state_ = State::kText;
  int length_ = 0;  // parameter bytes of the sequence so far
};

}  // namespace zendaro
