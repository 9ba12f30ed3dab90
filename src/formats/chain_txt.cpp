#include "formats/chain_txt.h"

#include <cmath>
#include <vector>

#include "base/text.h"
#include "formats/text_lines.h"

namespace zendaro {

namespace {

// "3599.58": the host counts the caller's time in seconds with a fraction. Anything that is
// not all a number (or is no finite one) is no time at all.
double Seconds(const std::string& line) {
  if (line.empty()) return 0;
  size_t at = line[0] == '-' || line[0] == '+' ? 1 : 0;
  bool digit = false, point = false;
  for (size_t i = at; i < line.size(); ++i) {
    if (line[i] >= '0' && line[i] <= '9') {
      digit = true;
    } else if (line[i] == '.' && !point) {
      point = true;
    } else {
      return 0;
    }
  }
  if (!digit) return 0;
  const double value = ReadNumber(line);
  return std::isfinite(value) ? value : 0;
}

}  // namespace

ChainTxt DecodeChainTxt(std::string_view text) {
  std::vector<std::string> line = HostFileLines(text, kChainTxtLines);
  auto at = [&line](size_t number) -> const std::string& { return line[number - 1]; };
  ChainTxt d;
  d.recordNumber = HostFileNumber(at(1));
  d.alias = at(2);
  d.realName = at(3);
  d.securityLevel = HostFileNumber(at(11)).value_or(0);
  d.ansi = HostFileNumber(at(14)).value_or(0) == 1;
  d.remote = HostFileNumber(at(15)).value_or(0) == 1;
  d.secondsLeft = Seconds(at(16));
  d.speed = at(20);
  d.comPort = HostFileNumber(at(21)).value_or(0);
  d.bbsName = at(22);
  d.node = HostFileNumber(at(32)).value_or(0);
  return d;
}

}  // namespace zendaro
