#pragma once
// The common part of the line wrappers (telnet, character set): a Line over another that
// rewrites each byte the door sends and what arrives before the door reads it. Input is taken
// from the inner line as it arrives and filtered at once, so BytesWaiting and ReadByte count
// only what the filter lets through: bytes it drops never look like input to the door.
#include <memory>
#include <string>
#include <string_view>

#include "env/line.h"
#include "wire/receive_buffer.h"

namespace zendaro {

class FilteringLine : public Line {
 public:
  // Reports how many of the door's bytes went out whole.
  size_t Write(std::string_view bytes, int* error) override;
  size_t BytesWaiting() override;
  int ReadByte() override;
  bool CarrierPresent() override { return inner_->CarrierPresent(); }
  void RaiseDtr() override { inner_->RaiseDtr(); }
  void Close() override;
  // The inner line's descriptor wakes the door's waits; a wake that brings only bytes the
  // filter drops finds nothing waiting and waits again.
  int PollFd() const override { return inner_->PollFd(); }
  void Polled(bool ready) override { inner_->Polled(ready); }
  bool CarrierLossWakesPoll() const override { return inner_->CarrierLossWakesPoll(); }

 protected:
  explicit FilteringLine(std::unique_ptr<Line> inner) : inner_(std::move(inner)) {}
  // The wire form of one byte the door sends (a view of static or of the byte itself).
  virtual std::string_view Outgoing(const char& byte) const = 0;
  // Takes bytes as they arrived: appends what the door is to read to `data`, and anything to
  // answer the far end with, unfiltered, to `replies`.
  virtual void Incoming(std::string_view raw, std::string& data, std::string& replies) = 0;
  // Sends bytes as they are; a failure shows at the door's next write or carrier check.
  void SendRaw(const std::string& bytes);

 private:
  void Pull();

  std::unique_ptr<Line> inner_;
  ReceiveBuffer data_;  // filtered bytes for the door
  bool closed_ = false;
};

}  // namespace zendaro
