#pragma once
// The caller on a UTF-8 terminal. The door speaks code page 437 throughout (its texts, the
// bulletins, the Enter arrow and box lines); CharsetLine translates every byte it sends to
// UTF-8 at the line, so the caller sees what a code-page-437 terminal would show, and the rest
// of the door never knows. The pure translations are here for tests and fuzzers alike.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "wire/filtering_line.h"

namespace zendaro {

// The UTF-8 form of one code-page-437 byte as it goes to the caller. The control positions
// the door uses stay controls (BEL, BS, TAB, LF, CR, ESC); the form feed that clears the
// screen becomes ESC "[2J" ESC "[H", since terminals of this kind do not clear on it; every
// other position is its glyph.
std::string_view Cp437ToCallerUtf8(unsigned char byte);
std::string Cp437ToCallerUtf8(std::string_view bytes);

// What the caller types on a UTF-8 terminal: keys are one byte each, so a multi-byte
// sequence (an "é") is dropped whole, as one key the door cannot take; bytes below 128 pass.
// State is kept between calls: a sequence split across reads is still dropped whole.
class Utf8KeyFilter {
 public:
  void Receive(std::string_view bytes, std::string& keys);

 private:
  int continuation_ = 0;  // bytes still due to the sequence being dropped
};

class CharsetLine : public FilteringLine {
 public:
  explicit CharsetLine(std::unique_ptr<Line> inner) : FilteringLine(std::move(inner)) {}

 protected:
  std::string_view Outgoing(const char& byte) const override;
  void Incoming(std::string_view raw, std::string& data, std::string& replies) override;

 private:
  Utf8KeyFilter filter_;
};

}  // namespace zendaro
