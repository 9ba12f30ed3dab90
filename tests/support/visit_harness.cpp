/*
 * Runs a whole visit in memory and turns whatever comes out of it into a result a test can check.
 * The fixture fills the fake door directory when built, and Run adds the drop file last, so tests
 * change their inputs before calling it. During the visit the keyboard's idle hook feeds scripted
 * keys, while a bounded waiter stops a visit that never ends. Writes to one chosen file can be
 * recorded on their way through.
 */
#include "support/visit_harness.h"

#include <exception>

#include "visit/visit.h"

namespace zendaro::test {

namespace {

struct RecordedFile : FileWrapper {
  RecordedFile(std::unique_ptr<File> f, std::vector<std::string>& w)
      : FileWrapper(std::move(f)), w(w) {}
  void WriteAt(uint64_t o, std::string_view d) override {
    FileWrapper::WriteAt(o, d);
    // Recorded only after the inner write returns, so a write that throws leaves no entry. The
    // offset is not kept.
    w.emplace_back(d);
  }
  void Append(std::string_view d) override {
    FileWrapper::Append(d);
    w.emplace_back(d);
  }
  std::vector<std::string>& w;
};

}  // namespace

std::unique_ptr<File> RecordingFiles::Open(const std::string& path, OpenMode mode) {
  auto file = FilesWrapper::Open(path, mode);
  if (path != path_) return file;
  return std::make_unique<RecordedFile>(std::move(file), writes);
}

ScriptedSysOp::ScriptedSysOp(FakeKeyboard& keyboard, FakeLine& line)
    : keyboard_(keyboard), line_(line) {
  // The hook holds this object's address, so the object must stay in place and outlive the
  // keyboard's idle calls.
  keyboard_.onIdle = [this] { Advance(); };
}

ScriptedSysOp& ScriptedSysOp::Press(const std::string& text, std::vector<std::string> keys) {
  steps_.push_back({text, std::move(keys)});
  return *this;
}

void ScriptedSysOp::Advance() {
  while (next_ < steps_.size()) {
    const Step& step = steps_[next_];
    size_t at = line_.output.find(step.expect, searchFrom_);
    if (at == std::string::npos) return;
    // Moving past the match makes two steps that expect the same prompt wait for two separate
    // showings of it.
    searchFrom_ = at + step.expect.size();
    ++next_;
    for (const std::string& key : step.keys) keyboard_.Press(key);
  }
}

// Stands in front of the fixture's waiter and gives up once the waits have moved the clock
// past the bound.
class VisitFixture::BoundedWaiter : public Waiter {
 public:
  // The bound counts from what was already waited: 100 seconds waited and a bound of 50 give a
  // limit of 150.
  BoundedWaiter(FakeWaiter& inner, double bound, const std::function<void()>& before)
      : inner_(inner), bound_(inner.waited + bound), before_(before) {}
  void WaitForInput(Line* line, Keyboard* keyboard, double seconds) override {
    if (before_) before_();
    // Checked before the wait, so the last wait let through may overshoot the bound.
    if (inner_.waited > bound_) throw RunawayVisit{};
    inner_.WaitForInput(line, keyboard, seconds);
  }

 private:
  FakeWaiter& inner_;
  double bound_;
  const std::function<void()>& before_;
};

VisitFixture::VisitFixture() {
  Configure("Blt Top", true, false);
  files.Put("ZENDARO.INI", std::string("BbsName = ") + kBbsName + "\r\n");
  files.Put("ZENDARO.INS", "How to play.\r\nBet, draw, win.\r\n");
  door->platform.args = {kDropFile};
  // A door the fixture has not started: start-up does all of it.
  door->session = Session{};
}

void VisitFixture::Configure(const std::string& bulletinPath, bool timeStakes,
                             bool requirePlayable) {
  files.Put("ZENDARO", bulletinPath + "\r\n" + (timeStakes ? "Y" : "N") + "\r\n" +
                           (requirePlayable ? "Y" : "N") + "\r\n");
}

VisitOutcome VisitFixture::Run(double boundSeconds) {
  dropAsWritten = drop.bytes;
  files.Put(kDropFile, dropAsWritten);
  // Held by the fixture because the platform keeps a bare pointer to it after Run returns.
  bounded_ = std::make_unique<BoundedWaiter>(waiter, boundSeconds, beforeWait);
  door->platform.waiter = bounded_.get();
  VisitOutcome outcome;
  try {
    RunVisit(*door);
    outcome.ended = true;
  } catch (const VisitEnding& ending) {
    outcome.escaped = "VisitEnding " + std::to_string(static_cast<int>(ending.reason));
  } catch (const RunawayVisit&) {
    outcome.escaped = "the visit ran past its time bound";
  } catch (const DoorFailure& failure) {
    outcome.escaped = "DoorFailure " + std::to_string(failure.code);
  } catch (const std::exception& e) {
    outcome.escaped = e.what();
  }
  return outcome;
}

}  // namespace zendaro::test
