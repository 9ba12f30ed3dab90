/*
 * Translates both ways at the line: a byte going out is looked up in a table of 256 ready strings,
 * and bytes coming in pass a filter that lets through only those below 128. The table is built
 * once, on first use, while the filter carries its count of bytes still due from one read to the
 * next.
 */
#include "wire/charset_line.h"

#include <array>

#include "base/cp437.h"

namespace zendaro {

namespace {

bool KeptAsControl(unsigned char byte) {
  return byte == 7 || byte == 8 || byte == 9 || byte == 10 || byte == 13 || byte == 27;
}

// Static, so a view of an entry stays valid after the lookup returns, as Outgoing needs.
const std::array<std::string, 256>& Table() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (int b = 0; b < 256; ++b) {
      unsigned char byte = static_cast<unsigned char>(b);
      if (KeptAsControl(byte)) {
        t[b] = std::string(1, static_cast<char>(byte));
      } else if (byte == 12) {
        t[b] = "\x1b[2J\x1b[H";
      } else {
        AppendUtf8(t[b], Cp437ToUnicode(byte));
      }
    }
    return t;
  }();
  return table;
}

}  // namespace

std::string_view Cp437ToCallerUtf8(unsigned char byte) {
  return Table()[byte];
}

std::string Cp437ToCallerUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) out += Cp437ToCallerUtf8(static_cast<unsigned char>(c));
  return out;
}

void Utf8KeyFilter::Receive(std::string_view bytes, std::string& keys) {
  for (char c : bytes) {
    unsigned char b = static_cast<unsigned char>(c);
    // 0xC3 sets the count to 1 and 0xA9 uses it up, so neither becomes a key; after 0xC3 an 'A'
    // continues nothing, is judged afresh and passes.
    if (continuation_ > 0 && (b & 0xC0) == 0x80) {
      --continuation_;
      continue;
    }
    continuation_ = 0;  // a sequence cut short ends at the first byte that is not part of it
    if (b < 0x80) {
      keys.push_back(c);
    } else if (b >= 0xC2 && b <= 0xDF) {
      continuation_ = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      continuation_ = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
      continuation_ = 3;
    }
    // Any other byte of 128 or more is no key either.
  }
}

std::string_view CharsetLine::Outgoing(const char& byte) const {
  return Cp437ToCallerUtf8(static_cast<unsigned char>(byte));
}

void CharsetLine::Incoming(std::string_view raw, std::string& data, std::string&) {
  filter_.Receive(raw, data);
}

}  // namespace zendaro
