#pragma once
// The caller's end of a fake line: a test types on it, reads what the door sent, drops the
// carrier. The door's end is the Line it stands for (AsLine, or the conversion), defined with
// the line's other doubles in support/line_fakes.cpp: a test that only plays the caller does
// not see the Line interface, and is not rebuilt when it changes.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zendaro {
class Line;
}

namespace zendaro::test {

class FakeLine {
 public:
  FakeLine();
  ~FakeLine();
  FakeLine(const FakeLine&) = delete;
  FakeLine& operator=(const FakeLine&) = delete;

  void Type(std::string_view bytes) { input.insert(input.end(), bytes.begin(), bytes.end()); }

  // The door's end: written bytes land in `output` while the carrier is there; reads take
  // `input` (running `onIdle` first when it is empty); Close and RaiseDtr are counted. Lives
  // as long as this.
  Line& AsLine();
  operator Line&() { return AsLine(); }

  std::deque<unsigned char> input;
  std::string output;
  bool carrier = true;
  bool closed = false;
  int dtrRaised = 0;
  int touches = 0;  // every call of the door's end, so a test can show the line was never used
  std::function<void()> onIdle;

 private:
  std::unique_ptr<Line> doorEnd_;
};

}  // namespace zendaro::test
