#include "base/cp437.h"

#include <vector>

namespace zendaro {

namespace {

constexpr char32_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

constexpr char32_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// ASCII stand-ins, one a byte: 0-31, then 128-175 and 224-255 (the line and block
// characters between them have their own table).
constexpr char kLowAscii[] = " @@*****#o#o+dd*><|!PS_|^v><L-^v";
// Index 0 is byte 0x80 here and 0xE0 in the next table. Byte 0x9C, the pound sign, is index 28 and
// gives 'L'.
constexpr char kHighAscii[] = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--%%!<>";
constexpr char kTopAscii[] = "aBGpSsutFOOd8fen=+><()/~o..vn2# ";

// 176-223: shades, single and double lines, blocks. A double line takes the single one of
// the same shape, the closest the line-drawing set has.
constexpr NarrowGlyph kLines[48] = {
    {'h', ':'}, {'a', '%'}, {'0', '#'}, {'x', '|'}, {'u', '+'}, {'u', '+'},  // B0
    {'u', '+'}, {'k', '+'}, {'k', '+'}, {'u', '+'}, {'x', '|'}, {'k', '+'},
    {'j', '+'}, {'j', '+'}, {'j', '+'}, {'k', '+'},                          //
    {'m', '+'}, {'v', '+'}, {'w', '+'}, {'t', '+'}, {'q', '-'}, {'n', '+'},  // C0
    {'t', '+'}, {'t', '+'}, {'m', '+'}, {'l', '+'}, {'v', '+'}, {'w', '+'},
    {'t', '+'}, {'q', '='}, {'n', '+'}, {'v', '+'},                          //
    {'v', '+'}, {'w', '+'}, {'w', '+'}, {'m', '+'}, {'m', '+'}, {'l', '+'},  // D0
    {'l', '+'}, {'n', '+'}, {'n', '+'}, {'j', '+'}, {'l', '+'}, {'0', '#'},
    {'0', '#'}, {'0', '#'}, {'0', '#'}, {'0', '#'},
};

// Other characters the line-drawing set has.
struct AcsSymbol {
  unsigned char byte;
  char acs;
};
constexpr AcsSymbol kAcsSymbols[] = {
    {0x04, '`'}, {0x07, '~'}, {0x10, '+'}, {0x11, ','}, {0x18, '-'}, {0x19, '.'}, {0x1A, '+'},
    {0x1B, ','}, {0x1E, '-'}, {0x1F, '.'}, {0x9C, '}'}, {0xE3, '{'}, {0xF1, 'g'}, {0xF2, 'z'},
    {0xF3, 'y'}, {0xF8, 'f'}, {0xF9, '~'}, {0xFA, '~'}, {0xFE, '0'},
};

}  // namespace

NarrowGlyph Cp437Narrow(unsigned char byte) {
  if (byte >= 0xB0 && byte <= 0xDF) return kLines[byte - 0xB0];
  char ascii;
  if (byte < 32)
    ascii = kLowAscii[byte];
  else if (byte == 127)
    ascii = '^';
  else if (byte < 128)
    ascii = static_cast<char>(byte);
  else if (byte < 0xB0)
    ascii = kHighAscii[byte - 0x80];
  else
    ascii = kTopAscii[byte - 0xE0];
  for (const AcsSymbol& s : kAcsSymbols)
    if (s.byte == byte) return {s.acs, ascii};
  return {0, ascii};
}

char32_t Cp437ToUnicode(unsigned char byte) {
  if (byte < 32) return kLow[byte];
  // 127 is the PC's house glyph, the one byte from 32 to 127 that differs from ASCII.
  if (byte == 127) return 0x2302;
  if (byte < 128) return byte;
  return kHigh[byte - 128];
}

// One, two or three bytes by size: U+00E9 becomes C3 A9 and U+2588 becomes E2 96 88. There is no
// four-byte form, so a character above U+FFFF would come out malformed.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  // The loop variable is unsigned because a plain char may be negative from 0x80 up.
  for (unsigned char byte : bytes) AppendUtf8(out, Cp437ToUnicode(byte));
  return out;
}

}  // namespace zendaro
