/*
 * Packs and unpacks what goes over a monitor socket. FrameReader takes bytes in pieces of any size
 * through Feed and gives out frames through Next, which is to be called until it returns false,
 * since one Feed may complete several frames. The hello functions handle the text inside one
 * payload.
 */
#include "wire/monitor_protocol.h"

#include <charconv>

namespace zendaro {

namespace {

bool KnownType(unsigned char t) {
  switch (static_cast<FrameType>(t)) {
    case FrameType::kHello:
    case FrameType::kScreen:
    case FrameType::kMessage:
    case FrameType::kBeep:
    case FrameType::kAttach:
    case FrameType::kKey:
      return true;
  }
  return false;
}

// The number must fill the whole text: "12x", an empty text or a value too large for T fails.
template <typename T>
bool ParseWhole(std::string_view text, T* out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string EncodeFrame(FrameType type, std::string_view payload) {
  std::string f;
  f.reserve(3 + payload.size());
  f.push_back(static_cast<char>(type));
  // A payload of 300 bytes gets the length bytes 44 and 1, which Next joins as 44 + 256.
  f.push_back(static_cast<char>(payload.size() & 0xFF));
  f.push_back(static_cast<char>((payload.size() >> 8) & 0xFF));
  f.append(payload);
  return f;
}

void FrameReader::Feed(std::string_view bytes) {
  if (broken_) return;
  if (start_ > 0 && start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
  buffer_.append(bytes);
}

bool FrameReader::Next(Frame* out) {
  if (broken_ || buffer_.size() - start_ < 3) return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(buffer_.data() + start_);
  size_t length = p[1] | (static_cast<size_t>(p[2]) << 8);
  // Judged on the header alone, before the payload is waited for, so an overlong length never
  // makes the buffer grow to meet it.
  if (!KnownType(p[0]) || length > kMaxFramePayload) {
    broken_ = true;
    buffer_.clear();
    start_ = 0;
    return false;
  }
  if (buffer_.size() - start_ < 3 + length) return false;
  out->type = static_cast<FrameType>(p[0]);
  out->payload.assign(buffer_, start_ + 3, length);
  start_ += 3 + length;
  // Frames already read stay at the front until they pass this mark, which saves moving the rest
  // after every small frame.
  if (start_ > kMaxFramePayload) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  return true;
}

std::string EncodeHello(const NodeHello& hello) {
  std::string caller = hello.caller;
  // DecodeHello splits at the first two newlines, so one inside the name would shift the seconds
  // out of place.
  for (char& c : caller)
    if (c == '\n') c = ' ';
  return std::to_string(hello.node) + "\n" + caller + "\n" + std::to_string(hello.secondsOn);
}

bool DecodeHello(std::string_view payload, NodeHello* out) {
  size_t first = payload.find('\n');
  if (first == std::string_view::npos) return false;
  size_t second = payload.find('\n', first + 1);
  if (second == std::string_view::npos) return false;
  NodeHello h;
  if (!ParseWhole(payload.substr(0, first), &h.node)) return false;
  h.caller = std::string(payload.substr(first + 1, second - first - 1));
  if (!ParseWhole(payload.substr(second + 1), &h.secondsOn)) return false;
  *out = h;
  return true;
}

bool IsDoorKey(std::string_view key) {
  if (key.size() == 1) return key[0] != '\0';
  return key.size() == 2 && key[0] == '\0' && key[1] != '\0';
}

}  // namespace zendaro
