// The host's drop files as the door reads them: PCBOARD.SYS byte for byte and back, DOOR32.SYS
// and DOOR.SYS line by line. A decoded record must always encode to its fixed size again.
#include <cstdlib>

#include "formats/door32_sys.h"
#include "formats/door_sys.h"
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
  DecodeDoor32Sys(bytes);
  DecodeDoorSys(bytes);
  return 0;
}
