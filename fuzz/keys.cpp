// Key decoders: the caller's terminal sequences on the line and the local terminal's codes.
#include <cstdlib>
#include <vector>

#include "os/terminal_keyboard.h"
#include "wire/key_sequences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zendaro;
  KeySequenceFilter filter;
  for (size_t i = 0; i < size; ++i) {
    int key = filter.Take(data[i]);
    if (key < -1 || key > 255) std::abort();
  }
  // Two bytes a code, so curses' key numbers above 255 and the no-key mark come up too.
  std::vector<int> codes;
  for (size_t i = 0; i + 1 < size; i += 2)
    codes.push_back(static_cast<int16_t>(data[i] | (data[i + 1] << 8)));
  std::span<const int> rest(codes);
  while (!rest.empty()) {
    DecodedKey key = DecodeTerminalKey(rest);
    if (key.consumed == 0 || key.consumed > rest.size()) std::abort();
    rest = rest.subspan(key.consumed);
  }
  return 0;
}
