#pragma once
// A Door over fakes, plus a scripted caller: expect a text on the line, then type a reply.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "door/door.h"
#include "screen/local_screen.h"
#include "support/fakes.h"

namespace zendaro::test {

class FakeLineOpener;

struct DoorFixture {
  FakeClock clock;
  FakeFiles files;
  LocalScreen screen;
  FakeKeyboard keyboard;
  FakeWaiter waiter{clock};
  FakeLine line;
  // The opener is only named here (support/line_fakes.h has it): a test that never looks at
  // what was opened does not see the Line interface.
  std::unique_ptr<FakeLineOpener> openerStore;
  FakeLineOpener& opener;
  FakeShell shell{clock};
  std::unique_ptr<Door> door;

  DoorFixture();
  ~DoorFixture();
  // A session as start-up leaves it for a remote caller on an open line (or a local visit):
  // identity, names, colours prepared, F1..F9 enabled.
  void Remote(bool graphics = true, bool displayOn = true);
  void Local(bool displayOn = true);
  // Local(), or Remote() on a graphics line: the two visits a test runs alike.
  void LocalOrRemote(bool local) {
    if (local) {
      Local();
    } else {
      Remote();
    }
  }
  // A Score game in progress against The Dealer: JOHN Smith (record 1, stored at $100) now
  // holds $130, The Dealer $970 of $1000.
  void ScoreGameInProgress();
  // What the caller received since the last call, with what the door had gathered for it
  // sent first.
  std::string TakeOutput();
  // How many times the drop file (DropFilePath) was written.
  int DropFileWrites() const;
  // Runs `body` as the top of a visit does: a VisitEnding it throws runs the way out for its
  // reason (TakeWayOut), which is kept in `endedBy`; true when the visit ended.
  template <typename F>
  bool RunUntilEnd(F&& body) {
    try {
      body();
    } catch (const VisitEnding& ending) {
      TakeWayOutFor(ending.reason);
      return true;
    }
    return false;
  }
  void TakeWayOutFor(EndReason reason);
  // Why the last visit RunUntilEnd saw ended.
  std::optional<EndReason> endedBy;
};

// Answers the door's questions as a caller would. Each step waits until its text has reached
// the line (after the previous step's text), then types its bytes. The door reaches the
// caller only when it looks for input, so the run stays deterministic.
class ScriptedCaller {
 public:
  explicit ScriptedCaller(FakeLine& line);
  // A caller who takes `seconds` on `clock` to answer each later step once its text has
  // appeared (the door's waits move the fake clock on meanwhile).
  ScriptedCaller& Thinking(FakeClock& clock, double seconds);
  // Wait for `text`, then type `reply` followed by CR.
  ScriptedCaller& Answer(const std::string& text, const std::string& reply);
  // Wait for `text`, then type `bytes` as they are.
  ScriptedCaller& Type(const std::string& text, const std::string& bytes);
  // Wait for `text`, then drop the carrier.
  ScriptedCaller& HangUp(const std::string& text);
  // Steps not yet taken (0 when the whole script ran).
  size_t Pending() const { return steps_.size() - next_; }
  // The first step whose text never appeared, for failure messages.
  std::string Waiting() const { return next_ < steps_.size() ? steps_[next_].expect : ""; }

 private:
  struct Step {
    std::string expect;
    std::string bytes;
    bool hangUp = false;
    double think = 0;
  };
  void Add(Step step);
  void Advance();
  void Take(const Step& step);

  FakeLine& line_;
  FakeClock* clock_ = nullptr;
  double think_ = 0;
  std::vector<Step> steps_;
  size_t next_ = 0;
  size_t searchFrom_ = 0;
  bool seen_ = false;  // the next step's text has appeared; its answer waits for readyAt_
  double readyAt_ = 0;
};

}  // namespace zendaro::test
