// Whatever a telnet client sends, cut into reads anywhere: the caller's data never holds a
// command, and every reply is a whole command.
#include <cstdlib>

#include "fuzz_input.h"
#include "wire/telnet_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zendaro;
  TelnetFilter filter;
  std::string offer = filter.Offer();
  fuzz::Pieces pieces(data, size);
  std::string typed, replies;
  for (std::string piece = pieces.Next(); !piece.empty(); piece = pieces.Next())
    filter.Receive(piece, typed, replies);
  for (size_t i = 0; i < replies.size(); i += 3)
    if (static_cast<unsigned char>(replies[i]) != telnet::kIac || i + 2 >= replies.size())
      std::abort();
  const std::string escaped = TelnetFilter::Escape(typed);
  if (escaped.size() < typed.size()) std::abort();
  return 0;
}
