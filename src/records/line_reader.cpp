#include "records/line_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "env/files.h"

namespace zendaro {

LineReader::LineReader(File& file, size_t chunk)
    : file_(file), chunk_(std::max<size_t>(chunk, 1)) {}

namespace {

// The kernel copies a file out of its page cache at full speed only into memory that starts
// on a page boundary (a few bytes past one, reads run at half speed or worse), so each chunk
// is read to a boundary.
constexpr size_t kPage = 4096;

size_t RoundUpToPage(size_t n) {
  return (n + kPage - 1) / kPage * kPage;
}

char* PageAligned(char* p) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(p);
  return p + (RoundUpToPage(at) - at);
}

}  // namespace

bool LineReader::More() {
  if (atEnd_) return false;
  const size_t kept = size_ - pos_;
  const size_t room = store_ ? static_cast<size_t>(store_.get() + capacity_ - (data_ + size_)) : 0;
  if (pos_ > 0 || room < chunk_) {
    // The unread bytes go just in front of a page boundary, where the chunk then starts.
    const size_t lead = RoundUpToPage(kept);
    const size_t need = lead + chunk_ + kPage;
    if (need > capacity_) {
      // A line longer than a chunk grows the store by half again each time, not by a chunk.
      const size_t capacity = std::max(need, capacity_ + capacity_ / 2);
      std::unique_ptr<char[]> store(new char[capacity]);
      char* const data = PageAligned(store.get()) + lead - kept;
      if (kept > 0) std::memcpy(data, data_ + pos_, kept);
      store_ = std::move(store);
      capacity_ = capacity;
      data_ = data;
    } else {
      char* const data = PageAligned(store_.get()) + lead - kept;
      if (kept > 0) std::memmove(data, data_ + pos_, kept);
      data_ = data;
    }
    lfFrom_ = lfFrom_ > pos_ ? lfFrom_ - pos_ : 0;
    lfAt_ = lfAt_ != std::string::npos && lfAt_ >= pos_ ? lfAt_ - pos_ : std::string::npos;
    size_ = kept;
    pos_ = 0;
  }
  const size_t got = file_.ReadInto(offset_, data_ + size_, chunk_);
  size_ += got;
  offset_ += got;
  // Fewer bytes than asked come only at the end of the file.
  if (got < chunk_) atEnd_ = true;
  return got > 0;
}

size_t LineReader::NextLf() {
  if (lfAt_ != std::string::npos && lfAt_ >= pos_) return lfAt_;
  const size_t from = lfAt_ == std::string::npos ? std::max(pos_, lfFrom_) : pos_;
  const void* at = from < size_ ? std::memchr(data_ + from, '\n', size_ - from) : nullptr;
  if (at) {
    lfAt_ = static_cast<size_t>(static_cast<const char*>(at) - data_);
  } else {
    lfAt_ = std::string::npos;
    lfFrom_ = size_;
  }
  return lfAt_;
}

bool LineReader::Next(std::string_view* line) {
  for (;;) {
    const size_t lf = NextLf();
    const size_t limit = lf == std::string::npos ? size_ : lf;
    const void* cr = pos_ < limit ? std::memchr(data_ + pos_, '\r', limit - pos_) : nullptr;
    const size_t end = cr ? static_cast<size_t>(static_cast<const char*>(cr) - data_) : lf;
    // A CR that ends the buffer may be the first half of a CR LF.
    const bool crAtEdge = cr && end + 1 == size_ && !atEnd_;
    if (end != std::string::npos && !crAtEdge) {
      *line = std::string_view(data_ + pos_, end - pos_);
      const bool crLf = data_[end] == '\r' && end + 1 < size_ && data_[end + 1] == '\n';
      pos_ = end + (crLf ? 2 : 1);
      return true;
    }
    if (!More()) {
      if (end != std::string::npos) continue;  // the end is known now: that CR ends its line
      if (pos_ >= size_) return false;
      *line = std::string_view(data_ + pos_, size_ - pos_);  // the last line, without an end
      pos_ = size_;
      return true;
    }
  }
}

bool LineReader::NextHolding(char c, std::string_view* line) {
  for (;;) {
    const void* at = pos_ < size_ ? std::memchr(data_ + pos_, c, size_ - pos_) : nullptr;
    // The lines wholly before the byte (or before the unfinished last line, when there is
    // none) are passed over: the line sought starts after the last line end in front of it.
    // Lines passed over are never shown, so a CR LF torn at the buffer's end cannot matter.
    const char* base = data_;
    const size_t upTo = at ? static_cast<size_t>(static_cast<const char*>(at) - base) : size_;
    const void* lf = pos_ < upTo ? memrchr(base + pos_, '\n', upTo - pos_) : nullptr;
    const size_t afterLf = lf ? static_cast<size_t>(static_cast<const char*>(lf) - base) + 1 : pos_;
    const void* cr = afterLf < upTo ? memrchr(base + afterLf, '\r', upTo - afterLf) : nullptr;
    pos_ = cr ? static_cast<size_t>(static_cast<const char*>(cr) - base) + 1 : afterLf;
    if (at) return Next(line);
    if (!More()) return false;
  }
}

namespace {

// For 64 bytes from `p`: bit i of *holding is set when p[i] is `c`, of *ends when it is a CR
// or an LF. One pass over the bytes finds every candidate line and every line start at once,
// where a search per byte sought would stop at each of them.
#if defined(__SSE2__)
typedef char Bytes16 __attribute__((vector_size(16)));

[[gnu::always_inline]] inline void Marks(const char* p, char c, uint64_t* holding, uint64_t* ends) {
  Bytes16 sought, cr, lf;
  for (int i = 0; i < 16; ++i) {
    sought[i] = c;
    cr[i] = '\r';
    lf[i] = '\n';
  }
  uint64_t h = 0, e = 0;
  for (int i = 0; i < 4; ++i) {
    Bytes16 x;
    std::memcpy(&x, p + 16 * i, sizeof x);
    const auto shift = 16 * i;
    h |= static_cast<uint64_t>(
             static_cast<uint32_t>(__builtin_ia32_pmovmskb128(static_cast<Bytes16>(x == sought))))
         << shift;
    e |= static_cast<uint64_t>(static_cast<uint32_t>(
             __builtin_ia32_pmovmskb128(static_cast<Bytes16>((x == cr) | (x == lf)))))
         << shift;
  }
  *holding = h;
  *ends = e;
}
#else
[[gnu::always_inline]] inline void Marks(const char* p, char c, uint64_t* holding, uint64_t* ends) {
  uint64_t h = 0, e = 0;
  for (int i = 0; i < 64; ++i) {
    h |= static_cast<uint64_t>(p[i] == c) << i;
    e |= static_cast<uint64_t>(p[i] == '\r' || p[i] == '\n') << i;
  }
  *holding = h;
  *ends = e;
}
#endif

int HighestBit(uint64_t bits) {
  return 63 - __builtin_clzll(bits);
}

// Whether `n` bytes at `a` and `b` are the same; two word compares for the usual short heads.
bool SameBytes(const char* a, const char* b, size_t n) {
  if (n < 8 || n > 16) return std::memcmp(a, b, n) == 0;
  uint64_t a0, b0, a1, b1;
  std::memcpy(&a0, a, 8);
  std::memcpy(&b0, b, 8);
  std::memcpy(&a1, a + n - 8, 8);
  std::memcpy(&b1, b + n - 8, 8);
  return a0 == b0 && a1 == b1;
}

}  // namespace

bool LineReader::NextHoldingWhere(char c, size_t headSize,
                                  const std::function<bool(std::string_view head)>& wanted,
                                  std::string_view* line) {
  // The head last asked about, and whether there is one.
  std::string asked;
  bool hasAsked = false;
  // Bytes from pos_ up to `at` are looked at already; pos_ stays the start of the line that
  // holds `at` (just after the last line end before it).
  size_t at = pos_;
  for (;;) {
    while (at < size_) {
      const size_t n = std::min<size_t>(64, size_ - at);
      uint64_t holding, ends;
      if (n == 64) {
        Marks(data_ + at, c, &holding, &ends);
      } else {
        char tail[64] = {};
        std::memcpy(tail, data_ + at, n);
        Marks(tail, c, &holding, &ends);
        const uint64_t inside = (uint64_t{1} << n) - 1;
        holding &= inside;
        ends &= inside;
      }
      bool moved = false;
      while (holding) {
        const int bit = __builtin_ctzll(holding);
        const uint64_t endsBefore = ends & ((uint64_t{1} << bit) - 1);
        const size_t start =
            endsBefore ? at + static_cast<size_t>(HighestBit(endsBefore)) + 1 : pos_;
        const size_t found = at + static_cast<size_t>(bit);
        if (hasAsked && found - start >= headSize && asked.size() == headSize &&
            SameBytes(data_ + start, asked.data(), headSize)) {
          // Passed over with the rest of its line in this block.
          const uint64_t endsAfter = ends & ~((uint64_t{2} << bit) - 1);
          holding = endsAfter ? holding & ~((endsAfter & (~endsAfter + 1)) - 1) : 0;
          continue;
        }
        // A head not known to be asked about, or one the line's end may cut short (the byte
        // stands inside it): the line is read whole, then judged.
        pos_ = start;
        if (!Next(line)) return false;
        const std::string_view head = line->substr(0, headSize);
        if (!hasAsked || head != asked) {
          if (wanted(head)) return true;
          asked.assign(head);
          hasAsked = true;
        }
        at = pos_;
        moved = true;
        break;
      }
      if (moved) continue;
      if (ends) pos_ = at + static_cast<size_t>(HighestBit(ends)) + 1;
      at += n;
    }
    const size_t dropped = pos_;
    if (!More()) return false;
    at -= dropped;
  }
}

}  // namespace zendaro
