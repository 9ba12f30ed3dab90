#pragma once
// The door's colours: the ANSI sequence each one sends and the PC attribute it shows on the
// local screen.
#include <string>
#include <string_view>

namespace zendaro {

enum class Colour {
  Blue,
  Green,
  Cyan,
  Red,
  Magenta,
  Yellow,
  White,
  Brown,
  DarkGreen,
  DarkCyan,
  DarkBlue,
  Normal
};

// The ANSI sequence after ESC ("[1;34m") and the PC attribute of a colour.
std::string_view ColourSequence(Colour c);
unsigned char ColourAttribute(Colour c);
// ESC + sequence, whatever the caller's graphics: the colour bulletin's palette.
std::string AnsiColour(Colour c);

}  // namespace zendaro
