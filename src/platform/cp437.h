#pragma once
// Code page 437, the PC's character set, as Unicode: what the terminal view shows for each
// byte of the local screen. Bytes 0-31 and 127 are the PC's glyphs, not control characters;
// byte 0 shows as a blank, as it did on the PC.
namespace zendaro {

char32_t Cp437ToUnicode(unsigned char byte);

}  // namespace zendaro
