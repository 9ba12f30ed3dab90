// The SysOp's settings file and the host files read line by line.
#include "formats/settings_file.h"
#include "formats/text_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zendaro;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ParseSettings(text);
  for (const std::string& line : HostFileLines(text, 64)) HostFileNumber(line);
  return 0;
}
