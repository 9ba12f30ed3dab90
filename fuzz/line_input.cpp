// The caller's line input: any bytes typed, over a plain and a telnet line, read as replies.
#include "console/input.h"
#include "fuzz_input.h"
#include "support/door_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zendaro;
  test::DoorFixture f;
  f.Remote(size > 0 && (data[0] & 1));
  f.line.Type(std::string(reinterpret_cast<const char*>(data), size) + "\r\r\r");
  f.RunUntilEnd([&] {
    for (int i = 0; i < 32 && !f.line.input.empty(); ++i) ReadReply(*f.door);
  });
  return 0;
}
