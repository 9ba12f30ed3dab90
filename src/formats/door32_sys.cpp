/*
 * Decodes the drop file by position: HostFileLines splits the text and each field takes one entry,
 * its index one below the line number in the header's table. Nothing here checks bounds, so the
 * split must yield at least kDoor32SysLines entries.
 */
#include "formats/door32_sys.h"

#include <vector>

#include "formats/text_lines.h"

namespace zendaro {

Door32Sys DecodeDoor32Sys(std::string_view text) {
  std::vector<std::string> line = HostFileLines(text, kDoor32SysLines);
  Door32Sys d;
  d.commTypeText = line[0];
  // The fallback -1 matches no case, so a line without a number becomes kUnknown and does not pass
  // for 0, local.
  switch (HostFileNumber(line[0]).value_or(-1)) {
    case 0:
      d.commType = Door32Sys::CommType::kLocal;
      break;
    case 1:
      d.commType = Door32Sys::CommType::kSerial;
      break;
    case 2:
      d.commType = Door32Sys::CommType::kTelnet;
      break;
    default:
      d.commType = Door32Sys::CommType::kUnknown;
  }
  d.handle = line[1];
  d.connectSpeed = line[2];
  d.bbsId = line[3];
  d.recordNumber = HostFileNumber(line[4]);
  d.realName = line[5];
  d.alias = line[6];
  d.securityLevel = HostFileNumber(line[7]).value_or(0);
  d.minutesLeft = HostFileNumber(line[8]).value_or(0);
  d.emulation = HostFileNumber(line[9]).value_or(0);
  d.node = HostFileNumber(line[10]).value_or(0);
  return d;
}

}  // namespace zendaro
