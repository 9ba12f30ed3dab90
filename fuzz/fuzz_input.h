#pragma once
// Splits one fuzzer input into the pieces a target hands to the door: each piece ends at the
// next "\xff\xfe" pair or at the end of the input, so the corpus can grow each one apart.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zendaro::fuzz {

class Pieces {
 public:
  Pieces(const uint8_t* data, size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}
  std::string Next() {
    size_t at = rest_.find("\xff\xfe");
    std::string piece(rest_.substr(0, at));
    rest_ = at == std::string_view::npos ? std::string_view() : rest_.substr(at + 2);
    return piece;
  }

 private:
  std::string_view rest_;
};

}  // namespace zendaro::fuzz
