#pragma once
// Bytes received from the caller that the door has not read yet. Bytes already read are
// dropped as more arrive, so the buffer holds what is unread and a few thousand bytes besides,
// whatever the rate the caller sends at; unread bytes beyond kMaxUnread wait where they are
// (in the kernel, or in the line underneath).
#include <cstddef>
#include <string>

namespace zendaro {

class ReceiveBuffer {
 public:
  static constexpr size_t kMaxUnread = 64 * 1024;

  size_t Unread() const { return data_.size() - readPos_; }
  // How many more bytes may be taken in now.
  size_t Room() const { return Unread() >= kMaxUnread ? 0 : kMaxUnread - Unread(); }
  // Bytes held in memory, read or not.
  size_t Held() const { return data_.size(); }
  // The string new bytes are appended to; what has been read is dropped first.
  std::string& ForAppend() {
    if (readPos_ == data_.size()) {
      Clear();
    } else if (readPos_ >= kCompactAt) {
      data_.erase(0, readPos_);
      readPos_ = 0;
    }
    return data_;
  }
  // The next unread byte, or -1 when there is none.
  int Take() {
    return readPos_ == data_.size() ? -1 : static_cast<unsigned char>(data_[readPos_++]);
  }
  void Clear() {
    data_.clear();
    readPos_ = 0;
  }

 private:
  static constexpr size_t kCompactAt = 4096;

  std::string data_;
  size_t readPos_ = 0;
};

}  // namespace zendaro
