/*
 * Decodes the text of a DORINFOn.DEF by line position, and separately reads a node number out of a
 * file name. The two jobs share no state: the decoder never sees the path, and the name check
 * never looks at the contents. Numeric lines that give no number become 0 instead of failing the
 * decode.
 */
#include "formats/dorinfo_def.h"

#include <vector>

#include "base/text.h"
#include "formats/text_lines.h"

namespace zendaro {

DorInfoDef DecodeDorInfoDef(std::string_view text) {
  std::vector<std::string> line = HostFileLines(text, kDorInfoDefLines);
  // Takes the one-based numbers of the header's table; the index is unchecked, so it must stay
  // within the lines HostFileLines returned.
  auto at = [&line](size_t number) -> const std::string& { return line[number - 1]; };
  DorInfoDef d;
  d.bbsName = at(1);
  d.port = at(4);
  // "38400 BAUD,N,8,1": the speed is the number it starts with, the data bits its third field.
  const std::string& settings = at(5);
  size_t digits = 0;
  while (digits < settings.size() && settings[digits] >= '0' && settings[digits] <= '9') ++digits;
  d.speed = settings.substr(0, digits);
  std::vector<std::string> fields;
  // Cuts at each comma, so "38400 BAUD,N,8,1" gives "38400 BAUD", "N", "8" and "1"; empty settings
  // still give one empty field.
  for (size_t start = 0;;) {
    size_t comma = settings.find(',', start);
    fields.push_back(std::string(TrimBlanks(std::string_view(settings).substr(
        start, comma == std::string::npos ? std::string::npos : comma - start))));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  d.sevenBits = fields.size() >= 3 && fields[2] == "7";
  d.firstName = at(7);
  d.lastName = at(8);
  d.graphics = HostFileNumber(at(10)).value_or(0);
  d.securityLevel = HostFileNumber(at(11)).value_or(0);
  d.minutesLeft = HostFileNumber(at(12)).value_or(0);
  return d;
}

std::optional<int> DorInfoNodeFromName(std::string_view path) {
  size_t slash = path.rfind('/');
  const std::string name =
      UpperCase(slash == std::string_view::npos ? path : path.substr(slash + 1));
  constexpr std::string_view kStart = "DORINFO", kEnd = ".DEF";
  // The length test comes first because the subtractions below would wrap on a shorter name.
  if (name.size() < kStart.size() + kEnd.size() || name.rfind(kStart, 0) != 0 ||
      name.compare(name.size() - kEnd.size(), kEnd.size(), kEnd) != 0)
    return std::nullopt;
  const std::string number = name.substr(kStart.size(), name.size() - kStart.size() - kEnd.size());
  for (char c : number)
    if (c < '0' || c > '9') return std::nullopt;
  return number.empty() ? 0 : HostFileNumber(number).value_or(0);
}

}  // namespace zendaro
