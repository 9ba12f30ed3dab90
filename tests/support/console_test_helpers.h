#pragma once
// Helpers shared by the console tests: input delivered at chosen simulated moments, a waiter
// that watches every block, screen searches; the colour bytes and counting with them.
#include <functional>
#include <string>
#include <vector>

#include "env/local_console.h"
#include "env/waiter.h"
#include "screen/local_screen.h"
#include "support/colour_bytes.h"
#include "support/counting.h"
#include "support/door_fixture.h"

namespace zendaro::test {

// Bytes for the line and keys for the keyboard, each released once the fake clock has reached
// `at` seconds after the moment the timeline was made.
class Timeline {
 public:
  explicit Timeline(DoorFixture& f) : f_(f), start_(f.door->Now()) {
    f.line.onIdle = [this] { Release(); };
    f.keyboard.onIdle = [this] { Release(); };
  }
  Timeline& OnLine(double at, std::string bytes) {
    events_.push_back({at, std::move(bytes), false});
    f_.clock.WakeIn(at - Elapsed());
    return *this;
  }
  Timeline& OnKey(double at, std::string key) {
    events_.push_back({at, std::move(key), true});
    f_.clock.WakeIn(at - Elapsed());
    return *this;
  }
  double Elapsed() const { return ElapsedSeconds(start_, f_.door->Now()); }
  bool Done() const { return next_ == events_.size(); }

 private:
  struct Event {
    double at;
    std::string data;
    bool key;
  };
  void Release() {
    while (next_ < events_.size() && Elapsed() >= events_[next_].at - 1e-6) {
      const Event& e = events_[next_++];
      if (e.key) {
        f_.keyboard.Press(e.data);
      } else {
        f_.line.Type(e.data);
      }
    }
  }
  DoorFixture& f_;
  double start_;
  std::vector<Event> events_;
  size_t next_ = 0;
};

// Stands between the door and the fake waiter: runs `before` at every block and keeps the
// shortest timeout asked for.
class WatchingWaiter : public Waiter {
 public:
  explicit WatchingWaiter(DoorFixture& f) : f_(f), inner_(f.waiter) {
    f.door->platform.waiter = this;
  }
  void WaitForInput(Line* line, Keyboard* keyboard, double seconds) override {
    ++blocks;
    if (seconds < shortest) shortest = seconds;
    if (before) before();
    double was = f_.door->Now();
    inner_.WaitForInput(line, keyboard, seconds);
    if (f_.door->Now() == was) ++standstills;
  }
  std::function<void()> before;
  int blocks = 0;
  int standstills = 0;  // blocks after which the clock had not moved
  double shortest = 1e9;

 private:
  DoorFixture& f_;
  Waiter& inner_;
};

// The first row (1..25) holding `text`, or 0.
inline int RowWith(const LocalScreen& s, const std::string& text) {
  for (int r = 1; r <= LocalScreen::kRows; ++r)
    if (s.RowText(r).find(text) != std::string::npos) return r;
  return 0;
}

}  // namespace zendaro::test
