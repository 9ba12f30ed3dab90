#pragma once
// A drop file as the BBS writes it, built byte by byte at the record's offsets (independently
// of the door's own layout table), for start-up and write-back tests.
#include <cstdint>
#include <string>
#include <string_view>

namespace zendaro::test {

inline std::string Int16Bytes(int16_t v) {
  auto u = static_cast<uint16_t>(v);
  return std::string{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
}

struct SampleDropFile {
  std::string bytes;

  // A remote caller at 2400 on COM1: JOHN SMITH, 30 minutes left, graphics on.
  SampleDropFile() {
    bytes = std::string("-1") + " 0" + "-1" + " 0" + "S" + " 0" + "Y" + "U" + "2400 " + "2400 " +
            Int16Bytes(412) + "JOHN           " + "SECRETPASS  " + Int16Bytes(865) +
            Int16Bytes(12) + "14:25" + Int16Bytes(60) + Int16Bytes(1024) + "0" +
            std::string(5, '\0') + std::string(5, '\0') + Int16Bytes(0) + Int16Bytes(7) + "    " +
            "JOHN SMITH               " + Int16Bytes(30) + "\x01" + "23:59" + " 0" + " 0" +
            std::string("\x01\x02\x03\x04", 4) + "1" + std::string(2, '\0');
  }

  // Overwrites the bytes at `offset` (the field's offset in the record).
  SampleDropFile& Set(size_t offset, std::string_view value) {
    bytes.replace(offset, value.size(), value);
    return *this;
  }
  SampleDropFile& Minutes(int16_t m) { return Set(109, Int16Bytes(m)); }
  SampleDropFile& Credit(int16_t m) { return Set(78, Int16Bytes(m)); }
  SampleDropFile& Connect(std::string_view speed5) { return Set(18, speed5); }
  SampleDropFile& Dte(std::string_view speed5) { return Set(13, speed5); }
  SampleDropFile& Port(char digit) { return Set(125, std::string(1, digit)); }
  SampleDropFile& Graphics(char g) { return Set(11, std::string(1, g)); }
  SampleDropFile& ErrorCorrected(std::string_view flag) { return Set(9, flag); }
  SampleDropFile& Display(std::string_view flag) { return Set(0, flag); }
  SampleDropFile& FirstName(std::string_view name15) { return Set(25, name15); }
  SampleDropFile& FullName(std::string_view name25) { return Set(84, name25); }
};

// `text` filled up to `width` with `fill`.
inline std::string Padded(std::string_view text, size_t width, char fill = ' ') {
  std::string out(text);
  out.resize(width, fill);
  return out;
}

// The end-to-end tests' caller: ANN LEE on COM1 with 30 minutes. The display field holds "-0",
// which the door reads as off and writes back as " 0": the write-back shows in the file.
inline std::string AnnLeeDropFile() {
  return SampleDropFile()
      .FirstName(Padded("ANN", 15))
      .FullName(Padded("ANN LEE", 25))
      .Minutes(30)
      .Display("-0")
      .bytes;
}

}  // namespace zendaro::test
