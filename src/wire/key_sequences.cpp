/*
 * Runs a state machine one byte at a time: Take returns -1 for the bytes of a sequence, its last
 * one included, and hands a byte that does not fit to Start, which treats it as the first of
 * something new.
 */
#include "wire/key_sequences.h"

namespace zendaro {

namespace {

constexpr unsigned char kEsc = 27;
// Longer than any key a terminal sends; past it the bytes are typing again.
constexpr int kMaxParameters = 16;

bool IsParameterOrIntermediate(unsigned char b) {
  return b >= 0x20 && b <= 0x3F;
}

bool IsFinal(unsigned char b) {
  return b >= 0x40 && b <= 0x7E;
}

}  // namespace

int KeySequenceFilter::Start(unsigned char byte) {
  state_ = byte == kEsc ? State::kEscape : State::kText;
  return byte == kEsc ? -1 : byte;
}

int KeySequenceFilter::Take(unsigned char byte) {
  switch (state_) {
    case State::kText:
      return Start(byte);
    case State::kEscape:
      if (byte == '[') {
        state_ = State::kCsi;
        length_ = 0;
        return -1;
      }
      if (byte == 'O') {
        state_ = State::kSs3;
        return -1;
      }
      return Start(byte);
    case State::kCsi:
      // '[' is also in the range of final bytes, so it must be tested first, or the byte after it
      // would arrive as typing.
      if (length_ == 0 && byte == '[') {
        state_ = State::kCsiBracket;
        return -1;
      }
      // A seventeenth parameter byte is not final either, so it falls through to Start and is
      // returned.
      if (IsParameterOrIntermediate(byte) && length_ < kMaxParameters) {
        ++length_;
        return -1;
      }
      if (IsFinal(byte)) {
        state_ = State::kText;
        return -1;
      }
      return Start(byte);
    case State::kCsiBracket:
    case State::kSs3:
      if (byte >= 0x20 && byte <= 0x7E) {
        state_ = State::kText;
        return -1;
      }
      return Start(byte);
  }
  return byte;
}

}  // namespace zendaro
