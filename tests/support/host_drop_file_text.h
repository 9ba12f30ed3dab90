#pragma once
// The text drop files today's hosts write, built line by line for tests.
#include <map>
#include <string>
#include <vector>

namespace zendaro::test {

// The lines, each ended by `end`.
inline std::string HostFileText(const std::vector<std::string>& lines,
                                const std::string& end = "\r\n") {
  std::string out;
  for (const std::string& line : lines) out += line + end;
  return out;
}

// A DOOR.SYS of 52 lines: those given by number (1-based), every other one `filler`.
inline std::string DoorSysText(const std::map<int, std::string>& lines,
                               const std::string& filler = "", const std::string& end = "\r\n") {
  std::vector<std::string> all(52, filler);
  for (const auto& [number, text] : lines) all[number - 1] = text;
  return HostFileText(all, end);
}

}  // namespace zendaro::test
