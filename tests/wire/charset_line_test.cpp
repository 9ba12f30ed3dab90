#include "wire/charset_line.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/fakes.h"
#include "support/line_fakes.h"

namespace zendaro::test {
namespace {

// Decodes one UTF-8 character; 0xFFFFFFFF when `s` is not exactly one well-formed character.
char32_t DecodeOne(std::string_view s) {
  if (s.empty()) return 0xFFFFFFFF;
  unsigned char b = static_cast<unsigned char>(s[0]);
  size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 0;
  if (n == 0 || s.size() != n) return 0xFFFFFFFF;
  char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : (b & 0x0F);
  for (size_t i = 1; i < n; ++i) {
    unsigned char k = static_cast<unsigned char>(s[i]);
    if ((k & 0xC0) != 0x80) return 0xFFFFFFFF;
    c = (c << 6) | (k & 0x3F);
  }
  // Overlong forms are not UTF-8.
  if ((n == 2 && c < 0x80) || (n == 3 && c < 0x800)) return 0xFFFFFFFF;
  return c;
}

TEST(Cp437ToCallerUtf8, KnownPositions) {
  struct Case {
    unsigned char byte;
    char32_t unicode;
  } cases[] = {
      {'A', U'A'},       {' ', U' '},       {'~', U'~'},       {0x01, U'\u263A'}, {0x03, U'\u2665'},
      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x82, U'\u00E9'}, {0x9B, U'\u00A2'}, {0xB0, U'\u2591'},
      {0xB3, U'\u2502'}, {0xBA, U'\u2551'}, {0xBF, U'\u2510'}, {0xC0, U'\u2514'}, {0xC4, U'\u2500'},
      {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xD9, U'\u2518'}, {0xDA, U'\u250C'}, {0xDB, U'\u2588'},
      {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'}, {0xF8, U'\u00B0'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecodeOne(Cp437ToCallerUtf8(c.byte)), c.unicode) << int(c.byte);
}

// Every position is one well-formed character, all different but for NUL (a blank, as on
// the PC); the only C0 controls that go out are the ones the door uses, and the form feed
// becomes the clear of a modern terminal.
TEST(Cp437ToCallerUtf8, AllPositions) {
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) {
    std::string_view out = Cp437ToCallerUtf8(static_cast<unsigned char>(b));
    if (b == 12) {
      EXPECT_EQ(out, "\x1b[2J\x1b[H");
      continue;
    }
    char32_t c = DecodeOne(out);
    ASSERT_NE(c, 0xFFFFFFFF) << b;
    bool kept = b == 7 || b == 8 || b == 9 || b == 10 || b == 13 || b == 27;
    if (kept) {
      EXPECT_EQ(c, char32_t(b));
    } else {
      EXPECT_TRUE(c >= 0x20 && c != 0x7F) << b << " goes out as a control";
    }
    if (b != 0) {
      EXPECT_TRUE(seen.insert(c).second) << b << " shares its character";
    }
  }
}

TEST(Cp437ToCallerUtf8, TheEnterArrowAndAColourSequence) {
  EXPECT_EQ(Cp437ToCallerUtf8(std::string_view(" <\xC4\xC4\xD9 ")), " <──┘ ");
  EXPECT_EQ(Cp437ToCallerUtf8(std::string_view("\x1b[1;32m\xC9\xCD\xBB\r\n")), "\x1b[1;32m╔═╗\r\n");
}

TEST(Utf8KeyFilter, MultiByteCharactersAreDroppedWhole) {
  struct Case {
    std::vector<std::string> chunks;
    std::string keys;
  } cases[] = {
      {{"a\xc3\xa9"
        "b"},
       "ab"},                          // é
      {{"\xe2\x82\xac!"}, "!"},        // €
      {{"\xf0\x9f\x98\x80z"}, "z"},    // an emoji
      {{"x\xc3", "\xa9y"}, "xy"},      // split across reads
      {{"\xe2\x82", "a"}, "a"},        // cut short: the next key counts
      {{"\xa9\xff\xc0q"}, "q"},        // stray and impossible bytes
      {{"\r\x1b[A\b"}, "\r\x1b[A\b"},  // controls and sequences pass
  };
  for (const Case& c : cases) {
    Utf8KeyFilter filter;
    std::string keys;
    for (const std::string& chunk : c.chunks) filter.Receive(chunk, keys);
    EXPECT_EQ(keys, c.keys) << testing::PrintToString(c.chunks);
  }
}

TEST(CharsetLine, OverALine) {
  FakeLine wire;
  FaultyLine faulty(wire);
  FakeLineOpener opener(faulty);
  CharsetLine line(opener.Open({}));
  EXPECT_EQ(line.Write("\x0c<\xC4\xD9", nullptr), 4u);
  EXPECT_EQ(wire.output, "\x1b[2J\x1b[H<─┘");
  wire.Type(
      "\xc3\xa9"
      "a\r");
  EXPECT_EQ(line.BytesWaiting(), 2u);
  EXPECT_EQ(line.ReadByte(), 'a');
  EXPECT_EQ(line.ReadByte(), '\r');
  EXPECT_EQ(line.ReadByte(), -1);
  // Cut short after "<" and half of "─": the door learns that two of its bytes went.
  faulty.failAfterBytes = int64_t(faulty.written) + 2;
  faulty.failCount = 1;
  int error = 0;
  EXPECT_EQ(line.Write("<\xC4\xD9", &error), 1u);
  EXPECT_NE(error, 0);
}

}  // namespace
}  // namespace zendaro::test
