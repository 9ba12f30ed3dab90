// The terminal key decoder, table-driven, and the keyboard before the terminal is taken.
#include <curses.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/key_traps.h"
#include "platform/terminal_keyboard.h"

namespace zendaro {
namespace {

struct KeyCase {
  std::vector<int> codes;
  std::string key;
  // Tells the caller how many codes are used up. ESC with a code that makes an Alt key takes 2.
  // ESC before anything else in the table takes 1, so the code behind it is decoded next as a key
  // of its own. A code that yields no key, such as KEY_RESIZE, still takes 1, or the caller would
  // meet it again.
  size_t consumed;
};

TEST(TerminalKeyDecoderTest, Table) {
  const KeyCase cases[] = {
      {{KEY_F(1)}, ExtendedKey(kScanF1), 1},
      {{KEY_F(7)}, ExtendedKey(kScanF7), 1},
      {{KEY_F(10)}, ExtendedKey(kScanF10), 1},
      {{27, '1'}, ExtendedKey(kScanAlt1), 2},
      {{27, '2'}, ExtendedKey(121), 2},
      {{27, '0'}, ExtendedKey(129), 2},
      {{27, 'x'}, ExtendedKey(45), 2},
      {{27, 'X'}, ExtendedKey(45), 2},
      {{27, kNoFollowingKey}, "\x1b", 1},
      {{27}, "\x1b", 1},
      {{27, '['}, "\x1b", 1},  // not an Alt key: ESC alone, '[' comes next
      {{27, 27}, "\x1b", 1},
      {{27, KEY_F(1)}, "\x1b", 1},
      {{'\r'}, "\r", 1},
      {{'\n'}, "\r", 1},
      {{KEY_ENTER}, "\r", 1},
      {{KEY_BACKSPACE}, "\b", 1},
      {{127}, "\b", 1},
      {{8}, "\b", 1},
      {{KEY_UP}, ExtendedKey(72), 1},
      {{KEY_DOWN}, ExtendedKey(80), 1},
      {{KEY_LEFT}, ExtendedKey(75), 1},
      {{KEY_RIGHT}, ExtendedKey(77), 1},
      {{KEY_HOME}, ExtendedKey(71), 1},
      {{KEY_END}, ExtendedKey(79), 1},
      {{KEY_DC}, ExtendedKey(83), 1},
      {{KEY_F(11)}, ExtendedKey(133), 1},
      {{KEY_F(13)}, ExtendedKey(84), 1},  // Shift-F1
      {{'a'}, "a", 1},
      {{'1'}, "1", 1},
      {{' '}, " ", 1},
      {{'!'}, "!", 1},
      {{0}, std::string(1, '\0'), 1},
      {{0xE9}, "\xE9", 1},
      {{KEY_RESIZE}, "", 1},
      {{KEY_MOUSE}, "", 1},
  };
  for (const auto& c : cases) {
    DecodedKey k = DecodeTerminalKey(c.codes);
    // The message names just the first code, so all the ESC rows report 27 and are told apart by
    // the expected values.
    EXPECT_EQ(k.key, c.key) << "first code " << c.codes[0];
    EXPECT_EQ(k.consumed, c.consumed) << "first code " << c.codes[0];
  }
}

// F1 to F10 must fall on the trap values 0 to 9 in order, so KEY_F(1) gives 0 and KEY_F(10) gives
// 9. Reordering TrapKey breaks this.
TEST(TerminalKeyDecoderTest, FunctionKeysAndAltOneAreTheTrappedKeys) {
  for (int n = 1; n <= 10; ++n) {
    TrapKey trap;
    int codes[] = {KEY_F(n)};
    ASSERT_TRUE(KeyTraps::ToTrapKey(DecodeTerminalKey(codes).key, &trap));
    EXPECT_EQ(static_cast<int>(trap), n - 1);
  }
  TrapKey trap;
  int alt1[] = {27, '1'};
  ASSERT_TRUE(KeyTraps::ToTrapKey(DecodeTerminalKey(alt1).key, &trap));
  EXPECT_EQ(trap, TrapKey::kAlt1);
  // An arrow decodes to an extended key as well, so being extended is not enough to make a key a
  // trap.
  int up[] = {KEY_UP};
  EXPECT_FALSE(KeyTraps::ToTrapKey(DecodeTerminalKey(up).key, &trap));
}

TEST(TerminalKeyboardTest, HeadlessBeforeStart) {
  TerminalKeyboard keyboard;
  EXPECT_EQ(keyboard.ReadKey(), "");
  EXPECT_EQ(keyboard.PollFd(), -1);
  keyboard.Beep();  // no terminal: nothing to ring, nothing to crash
  // Descriptor 0 is a valid one to poll, which is why -1 has to mean that there is none, both
  // before Start and after Stop.
  keyboard.Start(0);
  EXPECT_EQ(keyboard.PollFd(), 0);
  keyboard.Stop();
  EXPECT_EQ(keyboard.PollFd(), -1);
  EXPECT_EQ(keyboard.ReadKey(), "");
}

}  // namespace
}  // namespace zendaro
