#pragma once
// The doubles of the caller's line that stand in the Line interface: a forwarding base, a
// line that fails or drops its carrier on cue, one that hangs up at closing, and an opener
// that hands the door a FakeLine's end.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "env/line.h"
#include "support/fake_line.h"

namespace zendaro::test {

// Passes every call to a wrapped line, so a double overrides only what it changes. The
// wrapped line must remain live while the wrapper is.
class LineWrapper : public Line {
 public:
  explicit LineWrapper(Line& inner) : inner_(inner) {}
  size_t Write(std::string_view bytes, int* error) override { return inner_.Write(bytes, error); }
  size_t BytesWaiting() override { return inner_.BytesWaiting(); }
  int ReadByte() override { return inner_.ReadByte(); }
  bool CarrierPresent() override { return inner_.CarrierPresent(); }
  void RaiseDtr() override { inner_.RaiseDtr(); }
  void Close() override { inner_.Close(); }
  int PollFd() const override { return inner_.PollFd(); }
  void Polled(bool ready) override { inner_.Polled(ready); }
  bool CarrierLossWakesPoll() const override { return inner_.CarrierLossWakesPoll(); }

 protected:
  Line& inner() { return inner_; }

 private:
  Line& inner_;
};

// Wraps a line: fails writes (after `failAfterBytes` bytes went through, `failCount` times)
// or drops the carrier once `dropCarrierAfterBytes` bytes went through (nothing past that
// point reaches the inner line; writes then report all bytes written, as a real line does).
// The door writes once per flush of its gathered output, so `failAtWrite` counts flushes.
class FaultyLine : public LineWrapper {
 public:
  explicit FaultyLine(Line& inner) : LineWrapper(inner) {}
  size_t Write(std::string_view bytes, int* error) override;
  bool CarrierPresent() override { return !dropped_ && LineWrapper::CarrierPresent(); }

  int64_t failAfterBytes = -1;  // -1: never
  int failCount = 0;            // how many writes fail; -1 for good
  int failErrno = 5;            // EIO
  size_t partialBytes = 0;      // bytes that still go out in a failing write
  int64_t dropCarrierAfterBytes = -1;
  int failAtWrite = 0;  // the Nth call of Write (1-based) fails once, sending nothing; 0: never
  uint64_t written = 0;
  int writes = 0;  // calls of Write so far
  int failures = 0;

 private:
  bool dropped_ = false;
};

// A caller who hangs up once the door lets go of the line (after the farewell).
class HangsUpAtClose : public LineWrapper {
 public:
  explicit HangsUpAtClose(FakeLine& inner) : LineWrapper(inner), inner_(inner) {}
  void Close() override {
    LineWrapper::Close();
    inner_.carrier = false;
  }

 private:
  FakeLine& inner_;
};

class FakeLineOpener : public LineOpener {
 public:
  explicit FakeLineOpener(Line& line) : line_(line) {}
  std::unique_ptr<Line> Open(const LineSettings& settings) override;
  // `callerDescriptor` is the caller's once the door knows where the line is (`wheres`).
  bool WouldBeCaller(int fd, const std::vector<std::string>& wheres) const override {
    return fd == callerDescriptor && !wheres.empty();
  }
  std::vector<LineSettings> opened;
  int failCode = 0;           // a DoorFailure code to throw instead of opening
  int callerDescriptor = -1;  // the descriptor that is the caller's line, if any

 private:
  Line& line_;
};

}  // namespace zendaro::test
