#pragma once
// The bytes a graphics line gets for each of the caller's colours, spelled out by hand rather
// than taken from the door's own table, so that a wrong entry there fails the tests.
#include <string>

namespace zendaro::test {

inline const std::string kRed = "\x1b[1;31m";
inline const std::string kGreen = "\x1b[1;32m";
inline const std::string kYellow = "\x1b[1;33m";
inline const std::string kBlue = "\x1b[1;34m";
inline const std::string kMagenta = "\x1b[1;35m";
inline const std::string kCyan = "\x1b[1;36m";
inline const std::string kWhite = "\x1b[1;37m";

}  // namespace zendaro::test
