/*
 * Converts the 128-byte record to and from a DropFile, with small helpers for the values inside
 * its fields. One table, kLayout, drives both directions: parsing cuts the bytes in table order
 * and encoding joins them in the same order, so the two can't drift apart. The fields stay raw
 * strings, and the integer helpers are applied to single fields separately.
 */
#include "formats/drop_file.h"

#include <cmath>

#include "base/text.h"

namespace zendaro {

namespace {

// Pairs a member pointer with its width in the file, so one loop can reach every field by
// position.
struct FieldLayout {
  std::string DropFile::*field;
  size_t width;
};

// The record in file order; offsets follow from the widths.
constexpr FieldLayout kLayout[] = {
    {&DropFile::displayFlag, 2},        {&DropFile::PrinterFlag, 2},
    {&DropFile::PageBellFlag, 2},       {&DropFile::callerAlarmFlag, 2},
    {&DropFile::sysOpFlag, 1},          {&DropFile::errorCorrected, 2},
    {&DropFile::graphicsMode, 1},       {&DropFile::nodeChatStatus, 1},
    {&DropFile::dteSpeed, 5},           {&DropFile::connectSpeed, 5},
    {&DropFile::userRecordNumber, 2},   {&DropFile::firstName, 15},
    {&DropFile::password, 12},          {&DropFile::logonMinutes, 2},
    {&DropFile::timeUsedToday, 2},      {&DropFile::logonTime, 5},
    {&DropFile::timeAllowed, 2},        {&DropFile::downloadAllowance, 2},
    {&DropFile::conference, 1},         {&DropFile::conferencesJoined, 5},
    {&DropFile::conferencesScanned, 5}, {&DropFile::conferenceAddTime, 2},
    {&DropFile::creditMinutes, 2},      {&DropFile::languageExtension, 4},
    {&DropFile::fullName, 25},          {&DropFile::minutesRemaining, 2},
    {&DropFile::nodeNumber, 1},         {&DropFile::eventTime, 5},
    {&DropFile::eventActive, 2},        {&DropFile::slideEvent, 2},
    {&DropFile::memorizedMessage, 4},   {&DropFile::comPort, 1},
    {&DropFile::reserved, 2},
};

constexpr size_t LayoutSize() {
  size_t total = 0;
  for (const auto& f : kLayout) total += f.width;
  return total;
}
// Catches at compile time a width or a row changed in the table without the other side of the
// format.
static_assert(LayoutSize() == kDropFileSize);
static_assert(sizeof(kLayout) / sizeof(kLayout[0]) == 33);

}  // namespace

std::string DropFileText(std::string_view field) {
  std::string out(field);
  for (char& c : out)
    if (c == '\0') c = ' ';
  return out;
}

int16_t DropFileInteger(std::string_view field) {
  if (field.size() < 2) return 0;
  // Going through unsigned char stops a byte of 0x80 or more from sign-extending into the other
  // half: FF FF gives 0xFFFF, which is -1.
  auto lo = static_cast<uint16_t>(static_cast<unsigned char>(field[0]));
  auto hi = static_cast<uint16_t>(static_cast<unsigned char>(field[1]));
  return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

std::string EncodeDropFileInteger(int16_t value) {
  auto u = static_cast<uint16_t>(value);
  return std::string{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
}

int16_t DropFileWholeNumber(double value) {
  if (std::isnan(value)) return 0;
  // Rounding comes before the range tests, and both come before the cast, since casting a double
  // that doesn't fit is undefined. 2.5 gives 2, and 40000 gives 32767.
  double rounded = RoundHalfEven(value);
  if (rounded >= 32767) return 32767;
  if (rounded <= -32768) return -32768;
  return static_cast<int16_t>(rounded);
}

int DropFileNodeNumber(std::string_view bytes) {
  constexpr size_t kNodeOffset = 111;
  constexpr unsigned char kNodeInExtendedRecord = 255;
  if (bytes.size() <= kNodeOffset) return 0;
  const auto node = static_cast<unsigned char>(bytes[kNodeOffset]);
  if (node != kNodeInExtendedRecord) return node;
  if (bytes.size() < kExtendedNodeEnd) return 0;
  // The cast back to unsigned keeps high nodes positive: bytes 00 80 read as -32768 and become
  // 32768.
  return static_cast<uint16_t>(DropFileInteger(bytes.substr(kExtendedNodeOffset, 2)));
}

DropFile ParseDropFile(const std::string& bytes) {
  DropFile record;
  size_t offset = 0;
  for (const auto& f : kLayout) {
    // The offset is the sum of the widths so far; substr throws once it lies past the end, hence
    // the 128-byte precondition.
    record.*f.field = bytes.substr(offset, f.width);
    offset += f.width;
  }
  return record;
}

std::string EncodeDropFile(const DropFile& record) {
  std::string out;
  out.reserve(kDropFileSize);
  for (const auto& f : kLayout) {
    // A field always takes its width, whatever a handler left in it.
    std::string value = record.*f.field;
    // Without this, one field of the wrong length would shift every field after it.
    value.resize(f.width, ' ');
    out += value;
  }
  return out;
}

}  // namespace zendaro
