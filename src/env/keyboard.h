#pragma once
// The local (SysOp's) keyboard. Keys come as one byte, or as an extended key: byte 0 followed
// by a PC scan code (F1..F10 are 59..68, Alt-1 is 120).
#include <string>

namespace zendaro {

enum ScanCode : unsigned char {
  kScanF1 = 59,
  kScanF2,
  kScanF3,
  kScanF4,
  kScanF5,
  kScanF6,
  kScanF7,
  kScanF8,
  kScanF9,
  kScanF10,
  kScanAlt1 = 120,
};

inline std::string ExtendedKey(unsigned char scan) {
  return std::string(1, '\0') + char(scan);
}

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The next key pressed, or "" when none is waiting. Never blocks (but for the few
  // milliseconds that tell a lone ESC from the start of a key sequence).
  virtual std::string ReadKey() = 0;
  // A descriptor that polls readable when a key may be waiting, or -1 (no keyboard).
  virtual int PollFd() const = 0;
  // Makes the PC speaker's beep (the terminal bell on Linux).
  virtual void Beep() = 0;
};

// A keyboard that never has a key: the headless door.
class NoKeyboard : public Keyboard {
 public:
  std::string ReadKey() override { return ""; }
  int PollFd() const override { return -1; }
  void Beep() override {}
};

}  // namespace zendaro
