// The host's drop files as the door reads them: PCBOARD.SYS byte for byte and back (and its
// node, from the byte or the extended record), DOOR32.SYS, DOOR.SYS, DORINFOn.DEF and
// CHAIN.TXT line by line. A decoded record must always encode to its fixed size again.
#include <cstdlib>

#include "formats/chain_txt.h"
#include "formats/door32_sys.h"
#include "formats/door_sys.h"
#include "formats/dorinfo_def.h"
#include "formats/drop_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zendaro;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.size() >= kDropFileSize) {
    const DropFile record = ParseDropFile(bytes);
    if (EncodeDropFile(record) != bytes.substr(0, kDropFileSize)) std::abort();
    DropFileText(record.firstName);
    DropFileInteger(record.minutesRemaining);
  }
  const int node = DropFileNodeNumber(bytes);
  if (node < 0 || node > 65535) std::abort();
  DecodeDoor32Sys(bytes);
  DecodeDoorSys(bytes);
  DecodeDorInfoDef(bytes);
  const ChainTxt chain = DecodeChainTxt(bytes);
  if (!(chain.secondsLeft == chain.secondsLeft)) std::abort();  // never NaN
  DorInfoNodeFromName(bytes);
  return 0;
}
