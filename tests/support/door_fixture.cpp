/*
 * Builds a Door wired to fakes and puts its session into a ready state, then lets a scripted
 * caller answer it. Remote or Local is called after construction to complete the session.
 * ScriptedCaller hooks the fake line's onIdle, so its script moves on only when the line reports
 * idle, at most one step per call.
 */
#include "support/door_fixture.h"

#include "console/output.h"
#include "env/line.h"
#include "game/visit_records.h"
#include "support/line_fakes.h"
#include "visit/ways_out.h"

namespace zendaro::test {

void DoorFixture::TakeWayOutFor(EndReason reason) {
  endedBy = reason;
  TakeWayOut(*door, reason);
}

DoorFixture::DoorFixture()
    : openerStore(std::make_unique<FakeLineOpener>(line)), opener(*openerStore) {
  clock.SetDate(6, 1, 1989);
  Platform p;
  p.clock = &clock;
  p.files = &files;
  p.screen = &screen;
  p.keyboard = &keyboard;
  p.waiter = &waiter;
  p.lineOpener = &opener;
  p.shell = &shell;
  door = std::make_unique<Door>(p);
  Session& s = door->session;
  s.DoorName = "Zendaro";
  s.DoorVersion = "1.0";
  s.MakerName = "Quillon";
  s.CallerFirstName = "JOHN";
  s.CallerLastName = "Smith";
  s.CallerName = "JOHN Smith";
  s.LogonTime = "14:25";
  s.SecondsLeft = 1800;
  s.LastTick = door->Now();
  door->settings.BbsName = "Test BBS";
  s.BulletinPath = "none";
  screen.SetScrollRegion(1, 23);
}

// Defaulted here because deleting openerStore needs the full FakeLineOpener type, which the header
// only declares.
DoorFixture::~DoorFixture() = default;

void DoorFixture::Remote(bool graphics, bool displayOn) {
  Session& s = door->session;
  s.LocalMode = false;
  s.GraphicsOn = graphics;
  s.DisplayOn = displayOn;
  s.ConnectSpeed = "19200";
  s.PortName = "COM1:";
  s.DataBits = 8;
  s.EnterKeyText = graphics ? std::string(" <\xC4\xC4\xD9 ") : std::string(" Enter ");
  door->line = opener.Open(LineSettings{"stdio", 19200, 8});
  PrepareColours(*door);
  door->traps.SetMode(KeyMode::kVisit);
  SelectColour(*door, Colour::Green);
}

void DoorFixture::Local(bool displayOn) {
  Session& s = door->session;
  s.LocalMode = true;
  s.GraphicsOn = true;
  s.DisplayOn = displayOn;
  s.ConnectSpeed = "Local";
  s.EnterKeyText = std::string(" <\xC4\xC4\xD9 ");
  PrepareColours(*door);
  door->traps.SetMode(KeyMode::kVisit);
  SelectColour(*door, Colour::Green);
}

void DoorFixture::ScoreGameInProgress() {
  // The stored $100 stays behind the $130 in play, so a test can tell whether the game was
  // settled. The money balances: the caller is up 30 and The Dealer down 30.
  files.Put(kPlayerFileName, EncodePlayer(PlayerRecord{"JOHN", "Smith", 100, "5", "y"}));
  Session& s = door->session;
  s.StakeMode = StakeMode::kScore;
  s.Game.callerStartBalance = 100;
  s.Game.callerBalance = 130;
  s.Game.callerRecordNumber = 1;
  s.Game.inProgress = true;
  s.Game.opponent = Opponent{"The Dealer", "him", "", 970, 1000, 9, "", 0};
}

int DoorFixture::DropFileWrites() const {
  // The trailing space ends the path, so a write to a longer path that begins the same way is not
  // counted.
  const std::string write = "write " + door->session.DropFilePath + " ";
  int writes = 0;
  for (const std::string& entry : files.log)
    if (entry.rfind(write, 0) == 0) ++writes;
  return writes;
}

std::string DoorFixture::TakeOutput() {
  FlushOutput(*door);
  std::string out = line.output;
  line.output.clear();
  return out;
}

ScriptedCaller::ScriptedCaller(FakeLine& line) : line_(line) {
  // The hook holds `this`, so the caller must not be moved or destroyed while the line may still
  // go idle. It also replaces any earlier onIdle.
  line_.onIdle = [this] { Advance(); };
}

ScriptedCaller& ScriptedCaller::Thinking(FakeClock& clock, double seconds) {
  clock_ = &clock;
  think_ = seconds;
  return *this;
}

void ScriptedCaller::Add(Step step) {
  // The delay is fixed when a step is added, so Thinking leaves the steps before it unchanged.
  step.think = think_;
  steps_.push_back(std::move(step));
}

ScriptedCaller& ScriptedCaller::Answer(const std::string& text, const std::string& reply) {
  Add({text, reply + "\r"});
  return *this;
}

ScriptedCaller& ScriptedCaller::Type(const std::string& text, const std::string& bytes) {
  Add({text, bytes});
  return *this;
}

ScriptedCaller& ScriptedCaller::HangUp(const std::string& text) {
  Add({text, "", true});
  return *this;
}

void ScriptedCaller::Advance() {
  if (next_ >= steps_.size()) return;
  const Step& step = steps_[next_];
  // A step has two stages: its text is found once and the time noted, then later idles only check
  // the clock. Searching on from the end of the last match lets two steps expect the same prompt
  // and match it at two separate appearances.
  if (!seen_) {
    if (searchFrom_ > line_.output.size()) searchFrom_ = 0;  // the test cleared the output
    size_t at = line_.output.find(step.expect, searchFrom_);
    if (at == std::string::npos) return;
    searchFrom_ = at + step.expect.size();
    seen_ = true;
    readyAt_ = clock_ ? SecondsSinceMidnight(clock_->Now()) + step.think : 0;
    if (clock_ && step.think > 0) clock_->WakeIn(step.think);
  }
  // Across midnight the reading falls back: the answer then comes at once.
  if (clock_ && step.think > 0) {
    // With a delay of 10, text seen at 86395 is ready at 86405. At 86398 the 7 seconds left mean
    // waiting; at 2 past midnight the gap is 86403, more than the delay, so the step is taken.
    double now = SecondsSinceMidnight(clock_->Now());
    if (now < readyAt_ && readyAt_ - now <= step.think) return;
  }
  seen_ = false;
  ++next_;
  Take(step);
}

void ScriptedCaller::Take(const Step& step) {
  if (step.hangUp) {
    line_.carrier = false;
  } else {
    line_.Type(step.bytes);
  }
}

}  // namespace zendaro::test
