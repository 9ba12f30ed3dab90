#pragma once
// What a door and a monitor say to each other on a node's monitor socket: frames of a type
// byte, a payload length (two bytes, low first) and the payload.
//
// Door to monitor: kHello first on every connection it accepts (node, caller, seconds on);
// then, to the attached monitor, kScreen with a LocalScreen snapshot whenever the screen
// changed, kMessage with a text for the SysOp, kBeep for the PC speaker. A connection the door
// refuses gets one kMessage saying why and is closed.
// Monitor to door: kAttach to watch the node (a connection that only wants the kHello closes
// instead), then kKey with one key as the door's keyboard gives it (one byte, or 0 and a scan
// code).
#include <cstddef>
#include <string>
#include <string_view>

namespace zendaro {

enum class FrameType : unsigned char {
  kHello = 'H',
  kScreen = 'S',
  kMessage = 'M',
  kBeep = 'B',
  kAttach = 'A',
  kKey = 'K',
};

struct Frame {
  FrameType type = FrameType::kMessage;
  std::string payload;
};

// No frame is longer: a screen snapshot and some room.
constexpr size_t kMaxFramePayload = 8192;

// REQUIRES: payload.size() <= kMaxFramePayload.
std::string EncodeFrame(FrameType type, std::string_view payload = {});

// Collects bytes as they come and cuts them into frames. A frame of an unknown type or too
// long breaks the stream for good: whoever sent it is not speaking this protocol.
class FrameReader {
 public:
  void Feed(std::string_view bytes);
  // The next whole frame; false when none is complete yet (or the stream is broken).
  bool Next(Frame* out);
  bool Broken() const { return broken_; }

 private:
  std::string buffer_;
  size_t start_ = 0;
  bool broken_ = false;
};

// The hello's payload: node number, caller's name and seconds on, one per line.
struct NodeHello {
  int node = 0;
  std::string caller;
  long secondsOn = 0;
};
std::string EncodeHello(const NodeHello& hello);
bool DecodeHello(std::string_view payload, NodeHello* out);

// Whether `key` is a key as the door's keyboard hands them over: one byte other than 0, or
// 0 followed by a scan code other than 0.
bool IsDoorKey(std::string_view key);

}  // namespace zendaro
