/*
 * Packs a settlement journal into bytes and reads it back, accepting only a complete and
 * consistent one. The layout is a header, a body and a checksum, with integers least significant
 * byte first. Encoding builds the body first because the header carries its length. Decoding
 * checks the frame and checksum before it walks the body with Reader, in exactly the order
 * EncodeJournal wrote it, so a change to one must be made in the other and kVersion raised.
 */
#include "formats/settlement_journal.h"

#include <array>
#include <cstring>

#include "formats/player_record.h"

namespace zendaro {
namespace {

constexpr char kMagic[] = "ZJNL";
constexpr unsigned char kVersion = 1;
// Four bytes of magic, one of version, one of state and four of body length.
constexpr size_t kHeaderSize = 10;
constexpr size_t kMaxRecords = 2;

// Runs over both parts as if they were one string, which lets the callers leave out the byte
// between them.
uint32_t Crc32(std::string_view a, std::string_view b) {
  // Built once, on the first call: entry i is the result of shifting i through eight steps of the
  // reflected polynomial.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (std::string_view part : {a, b})
    for (unsigned char c : part) crc = table[(crc ^ c) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// Keeps only the low bytes asked for: 0x0102 in two bytes is written 02 01, and anything higher is
// dropped.
void PutInt(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutFloat(std::string& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  PutInt(out, bits, 4);
}

// Reads from a body, refusing to run past its end.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool Int(int size, uint64_t* value) {
    // at_ never passes the end, so this subtraction can't wrap, while adding a large size to at_
    // could.
    if (bytes_.size() - at_ < static_cast<size_t>(size)) return false;
    *value = 0;
    for (int i = 0; i < size; ++i)
      *value |= static_cast<uint64_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
    at_ += static_cast<size_t>(size);
    return true;
  }
  bool Float(float* value) {
    uint64_t bits;
    if (!Int(4, &bits)) return false;
    const uint32_t b = static_cast<uint32_t>(bits);
    std::memcpy(value, &b, sizeof b);
    return true;
  }
  bool Bytes(size_t size, std::string* out) {
    if (bytes_.size() - at_ < size) return false;
    out->assign(bytes_.substr(at_, size));
    at_ += size;
    return true;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

}  // namespace

std::string EncodeJournal(const SettlementJournal& journal) {
  std::string body;
  PutInt(body, journal.logLength, 8);
  PutInt(body, journal.logEntry.size(), 4);
  body += journal.logEntry;
  PutInt(body, journal.bulletinPath.size(), 2);
  body += journal.bulletinPath;
  PutInt(body, journal.records.size(), 1);
  for (const JournalRecord& r : journal.records) {
    PutInt(body, r.number, 4);
    PutFloat(body, r.startBalance);
    PutFloat(body, r.endBalance);
    // Written without a length, so it must be exactly kPlayerRecordSize bytes, as must before;
    // otherwise the decoder would read the following fields from the wrong place.
    body += r.after;
    PutInt(body, r.before ? 1 : 0, 1);
    if (r.before) body += *r.before;
  }
  std::string out(kMagic, 4);
  out.push_back(static_cast<char>(kVersion));
  out.push_back(journal.state);
  PutInt(out, body.size(), 4);
  out += body;
  // The state byte is left out of the checksum, so it can change in the stored bytes while the
  // checksum still holds.
  PutInt(out,
         Crc32(std::string_view(out).substr(0, kJournalStateOffset),
               std::string_view(out).substr(kJournalStateOffset + 1)),
         4);
  return out;
}

std::optional<SettlementJournal> DecodeJournal(std::string_view bytes) {
  // The size test guards the fixed offsets and subtractions below: an empty body still makes 14
  // bytes.
  if (bytes.size() < kHeaderSize + 4 || bytes.substr(0, 4) != std::string_view(kMagic, 4) ||
      static_cast<unsigned char>(bytes[4]) != kVersion)
    return std::nullopt;
  uint64_t bodySize = 0;
  Reader header(bytes.substr(6, 4));
  header.Int(4, &bodySize);
  // Demands an exact match, so both a cut file and one with extra bytes are refused.
  if (bodySize != bytes.size() - kHeaderSize - 4) return std::nullopt;
  Reader tail(bytes.substr(bytes.size() - 4));
  uint64_t crc = 0;
  tail.Int(4, &crc);
  const std::string_view covered = bytes.substr(0, bytes.size() - 4);
  if (Crc32(covered.substr(0, kJournalStateOffset), covered.substr(kJournalStateOffset + 1)) != crc)
    return std::nullopt;
  SettlementJournal j;
  j.state = bytes[kJournalStateOffset];
  // The checksum doesn't cover this byte, so it is checked by value.
  if (j.state != kJournalPending && j.state != kJournalRecorded) return std::nullopt;
  Reader r(bytes.substr(kHeaderSize, static_cast<size_t>(bodySize)));
  uint64_t n = 0;
  // n is reused: each length is read and then spent by the next Bytes call, and it ends up holding
  // the record count.
  if (!r.Int(8, &j.logLength) || !r.Int(4, &n) || !r.Bytes(static_cast<size_t>(n), &j.logEntry) ||
      !r.Int(2, &n) || !r.Bytes(static_cast<size_t>(n), &j.bulletinPath) || !r.Int(1, &n) ||
      n > kMaxRecords)
    return std::nullopt;
  const size_t count = static_cast<size_t>(n);
  for (size_t i = 0; i < count; ++i) {
    JournalRecord rec;
    uint64_t number = 0, hasBefore = 0;
    if (!r.Int(4, &number) || !r.Float(&rec.startBalance) || !r.Float(&rec.endBalance) ||
        !r.Bytes(kPlayerRecordSize, &rec.after) || !r.Int(1, &hasBefore) || hasBefore > 1)
      return std::nullopt;
    rec.number = static_cast<uint32_t>(number);
    if (rec.number == 0) return std::nullopt;
    if (hasBefore) {
      std::string before;
      if (!r.Bytes(kPlayerRecordSize, &before)) return std::nullopt;
      rec.before = before;
    }
    j.records.push_back(std::move(rec));
  }
  // Bytes left over mean the counts and the body disagree, even though the checksum matched.
  if (!r.AtEnd()) return std::nullopt;
  return j;
}

}  // namespace zendaro
