/*
 * Picks the used lines out of the split text by their number in the header's table; text that is
 * no number falls back to a default, so decoding goes on.
 */
#include "formats/door_sys.h"

#include <vector>

#include "base/text.h"
#include "formats/text_lines.h"

namespace zendaro {

namespace {

bool YesNo(const std::string& line) {
  // Only the first letter counts, and the emptiness test guards reading it.
  return !line.empty() && (line[0] == 'Y' || line[0] == 'y');
}

}  // namespace

DoorSys DecodeDoorSys(std::string_view text) {
  std::vector<std::string> line = HostFileLines(text, kDoorSysLines);
  // Takes line numbers counted from 1, so at(44) reads line[43]; at(0) would wrap round and read
  // out of bounds.
  auto at = [&line](size_t number) -> const std::string& { return line[number - 1]; };
  DoorSys d;
  d.port = at(1);
  d.speed = at(2);
  d.node = HostFileNumber(at(4)).value_or(0);
  d.displayOn = YesNo(at(6));
  d.printerOn = YesNo(at(7));
  d.pageBellOn = YesNo(at(8));
  d.fullName = at(10);
  d.securityLevel = HostFileNumber(at(15)).value_or(0);
  d.minutesLeft = HostFileNumber(at(19)).value_or(0);
  // Upper-casing lets "gr" match; "NG" or an empty line keeps the default kPlain.
  std::string graphics = UpperCase(at(20));
  if (graphics == "GR") {
    d.graphics = DoorSys::Graphics::kAnsi;
  } else if (graphics == "7E") {
    d.graphics = DoorSys::Graphics::kSevenBit;
  }
  d.recordNumber = HostFileNumber(at(26));
  d.errorCorrected = YesNo(at(38));
  d.logonTime = at(44);
  return d;
}

}  // namespace zendaro
