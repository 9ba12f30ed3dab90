#pragma once
// Small operations on byte strings of the PC character set, and the door's number form.
// Only byte 32 counts as a space and only A-Z / a-z as letters.
#include <string>
#include <string_view>
#include <vector>

namespace zendaro {

std::string RemoveSpaces(std::string_view text);
std::string LowerCase(std::string_view text);
std::string UpperCase(std::string_view text);  // a-z only
std::string TrimRight(std::string_view text);
// Without the spaces and tabs at either end.
std::string_view TrimBlanks(std::string_view text);
// The spaces that centre `text` on an 80-column line; none for a text of 80 or more.
std::string CentringIndent(std::string_view text);

// A number as the door writes it: shortest decimal form with up to seven significant digits,
// one leading space when not negative ("-" otherwise), no 0 before the point (" .5"), exponent
// form beyond seven digits (" 1E+07"); " NaN", " Inf" and "-Inf" for what is no number.
std::string FormatNumber(float value);
// FormatNumber with every space removed.
std::string FormatNumberBare(float value);
// The number at the start of a text: blanks skipped, optional sign, digits with an optional
// point and exponent; stops at the first character that cannot continue it; 0 when none.
// Read as a 32-bit real, like every number of the door: "9.99999999" is 10.
float ReadNumber(std::string_view text);
// Nearest whole number, halves to the even neighbour.
double RoundHalfEven(double value);
// Whole minutes of `seconds`, halves to even.
float WholeMinutes(float seconds);
// Rounded down (toward minus infinity).
double RoundDown(double value);
// A text from a file as it may be shown, logged or written to a bulletin: every control byte
// (below 32, and 127) becomes a space, so that a name planted in the player file can neither
// drive another caller's terminal nor split a line of the log.
std::string ShownText(std::string_view text);
// Left-aligned in `width` bytes, filled with spaces, cut when longer.
std::string FitField(std::string_view text, size_t width);

// The lines of `text`: lines end at CR LF, CR or LF; the ends are not part of the line.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace zendaro
