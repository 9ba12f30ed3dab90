#pragma once
// Code page 437, the PC's character set, as Unicode: what the terminal view shows for each
// byte of the local screen. Bytes 0-31 and 127 are the PC's glyphs, not control characters;
// byte 0 shows as a blank, as it did on the PC.
#include <string>
#include <string_view>

namespace zendaro {

char32_t Cp437ToUnicode(unsigned char byte);
// Every byte of `bytes` as its glyph, in UTF-8 (byte 0 as a blank).
std::string Cp437ToUtf8(std::string_view bytes);

// How a byte shows on a terminal that cannot take Unicode (a locale that is not UTF-8).
// `acs` is the letter that names the character in the terminal's line-drawing set (curses
// ACS: 'q' a horizontal line, 'l' an upper left corner, '0' a block, ...), 0 when it has
// none; `ascii` is a printable ASCII stand-in for a terminal without that set, and for the
// rest. The line and block characters are never shown as "?".
struct NarrowGlyph {
  char acs;
  char ascii;
};
NarrowGlyph Cp437Narrow(unsigned char byte);
// Appends `c` (a character of the Basic Multilingual Plane) to `out` as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace zendaro
