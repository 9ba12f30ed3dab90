#include "support/line_fakes.h"

#include <algorithm>

#include "base/failure.h"
#include "os/errno_codes.h"

namespace zendaro::test {

namespace {

// The door's end of a FakeLine.
class FakeLineEnd : public Line {
 public:
  explicit FakeLineEnd(FakeLine& line) : line_(line) {}
  size_t Write(std::string_view bytes, int*) override {
    ++line_.touches;
    if (line_.carrier) line_.output.append(bytes);
    return bytes.size();
  }
  size_t BytesWaiting() override {
    ++line_.touches;
    if (line_.input.empty() && line_.onIdle) line_.onIdle();
    return line_.input.size();
  }
  int ReadByte() override {
    ++line_.touches;
    if (line_.input.empty()) return -1;
    int b = line_.input.front();
    line_.input.pop_front();
    return b;
  }
  bool CarrierPresent() override {
    ++line_.touches;
    return line_.carrier;
  }
  void RaiseDtr() override {
    ++line_.touches;
    ++line_.dtrRaised;
  }
  void Close() override {
    ++line_.touches;
    line_.closed = true;
  }
  int PollFd() const override { return -1; }

 private:
  FakeLine& line_;
};

}  // namespace

FakeLine::FakeLine() : doorEnd_(std::make_unique<FakeLineEnd>(*this)) {}
FakeLine::~FakeLine() = default;

Line& FakeLine::AsLine() {
  return *doorEnd_;
}

size_t FaultyLine::Write(std::string_view bytes, int* error) {
  if (++writes == failAtWrite && !dropped_) {
    ++failures;
    if (error) *error = FailureCodeForLineErrno(failErrno);
    return 0;
  }
  if (failAfterBytes >= 0 && failCount != 0 && written + bytes.size() > uint64_t(failAfterBytes)) {
    size_t through = static_cast<size_t>(std::max<int64_t>(0, failAfterBytes - int64_t(written)));
    through = std::min(bytes.size(), through + partialBytes);
    size_t n = through ? inner().Write(bytes.substr(0, through), error) : 0;
    written += n;
    if (failCount > 0) --failCount;
    ++failures;
    if (error) *error = FailureCodeForLineErrno(failErrno);
    return n;
  }
  // A dropped line takes no more: what would have gone past the drop point is lost, and,
  // as on a real line whose caller has gone, every byte counts as written.
  if (dropped_) return bytes.size();
  size_t through = bytes.size();
  if (dropCarrierAfterBytes >= 0)
    through =
        std::min<uint64_t>(through, std::max<int64_t>(0, dropCarrierAfterBytes - int64_t(written)));
  size_t n = through ? inner().Write(bytes.substr(0, through), error) : 0;
  written += n;
  if (n < through) return n;  // the inner line failed
  if (dropCarrierAfterBytes >= 0 && written >= uint64_t(dropCarrierAfterBytes)) {
    dropped_ = true;
    return bytes.size();
  }
  return n;
}

std::unique_ptr<Line> FakeLineOpener::Open(const LineSettings& settings) {
  opened.push_back(settings);
  if (failCode) throw DoorFailure(failCode);
  // The door owns what it opens; the line it gets is only lent.
  return std::make_unique<LineWrapper>(line_);
}

}  // namespace zendaro::test
