#pragma once
// Whole visits in process: a door directory in FakeFiles, the real RunVisit from start-up to
// EndVisit over a DoorFixture, and what the visit left behind.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "env/files.h"
#include "support/door_fixture.h"
#include "support/sample_drop_file.h"

namespace zendaro::test {

// Keeps every write made to one file, so that two write-backs can be compared byte for byte.
class RecordingFiles : public FilesWrapper {
 public:
  explicit RecordingFiles(Files& inner, std::string path = "PCBOARD.SYS")
      : FilesWrapper(inner), path_(std::move(path)) {}
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override;
  void ReplaceWhole(const std::string& path, std::string_view contents) override {
    if (path == path_) writes.emplace_back(contents);
    FilesWrapper::ReplaceWhole(path, contents);
  }
  std::vector<std::string> writes;

 private:
  std::string path_;
};

// The SysOp at the local keyboard: once a text has reached the caller's line (after the
// previous step's text), the step's keys are pressed.
class ScriptedSysOp {
 public:
  ScriptedSysOp(FakeKeyboard& keyboard, FakeLine& line);
  ScriptedSysOp& Press(const std::string& text, std::vector<std::string> keys);
  size_t Pending() const { return steps_.size() - next_; }

 private:
  struct Step {
    std::string expect;
    std::vector<std::string> keys;
  };
  void Advance();

  FakeKeyboard& keyboard_;
  FakeLine& line_;
  std::vector<Step> steps_;
  size_t next_ = 0;
  size_t searchFrom_ = 0;
};

// Thrown by the visit's waiter when a visit runs far past any time it could take: a visit
// that does not end fails its test instead of hanging.
struct RunawayVisit {};

// How a run of RunVisit ended.
struct VisitOutcome {
  bool ended = false;   // RunVisit returned: the visit took its way out
  std::string escaped;  // anything that got out of RunVisit
};

// A door directory for JOHN SMITH on COM1 at 2400 with 30 minutes left: the configuration
// "ZENDARO" (bulletins to "BltTop", Time stakes offered, playable asked), "ZENDARO.INI"
// naming the BBS "Zen Board", "ZENDARO.INS" and "PCBOARD.SYS"; the command line names the
// drop file. Tests change `drop` or the files before Run().
struct VisitFixture : DoorFixture {
  static constexpr const char* kDropFile = "PCBOARD.SYS";
  static constexpr const char* kBbsName = "Zen Board";

  VisitFixture();
  // The three configuration lines.
  void Configure(const std::string& bulletinPath, bool timeStakes, bool requirePlayable);
  // Runs the visit over whatever door->platform holds now. The waits may move the fake clock
  // by at most `boundSeconds` in all.
  VisitOutcome Run(double boundSeconds = 3 * 3600);

  // Runs before each of the visit's waits, when set.
  std::function<void()> beforeWait;
  // The drop file bytes as the BBS wrote them (what Run() put in the directory).
  std::string dropAsWritten;
  SampleDropFile drop;

 private:
  class BoundedWaiter;
  std::unique_ptr<Waiter> bounded_;
};

}  // namespace zendaro::test
