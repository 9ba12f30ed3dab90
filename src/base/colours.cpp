/*
 * Finds a colour's ANSI sequence and PC attribute in one table.
 */
#include "base/colours.h"

namespace zendaro {
namespace {

struct ColourInfo {
  std::string_view sequence;
  unsigned char attribute;
};

// Rows must keep the order of Colour's enumerators, because Info indexes by value: Yellow is 5 and
// gets "[1;33m" and 14.
constexpr ColourInfo kColours[] = {
    {"[1;34m", 9},  {"[1;32m", 10}, {"[1;36m", 11}, {"[1;31m", 12}, {"[1;35m", 13}, {"[1;33m", 14},
    {"[1;37m", 15}, {"[0;33m", 6},  {"[0;32m", 2},  {"[0;36m", 3},  {"[0;34m", 1},  {"[0m", 7},
};

const ColourInfo& Info(Colour c) {
  return kColours[static_cast<int>(c)];
}

}  // namespace

std::string_view ColourSequence(Colour c) {
  return Info(c).sequence;
}
unsigned char ColourAttribute(Colour c) {
  return Info(c).attribute;
}
std::string AnsiColour(Colour c) {
  return "\x1b" + std::string(Info(c).sequence);
}

}  // namespace zendaro
