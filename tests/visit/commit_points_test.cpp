// Whole visits cut short before every piece of output in turn: the caller's line goes dead,
// or the host's stop arrives, just before that piece goes out. Whatever the door gathers, the
// files must end as they would for a door that looks at the carrier (and the stop) before
// every output: a change of money, minutes or records counts exactly when every output before
// it reached the caller. The reference below knows only that order, read from where each
// change stands among the texts of an uncut visit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/text.h"
#include "formats/player_record.h"
#include "game/visit_records.h"
#include "support/console_test_helpers.h"
#include "support/game_test_support.h"
#include "support/line_fakes.h"
#include "support/visit_harness.h"

namespace zendaro::test {
namespace {

const char* const kLog = "ZENDARO.LOG";

// Loses the carrier as a write would take the byte after the first `cutAt`: the bytes before
// reach the caller, none after; every write then counts as whole, as on a line whose caller
// has gone.
class CutLine : public LineWrapper {
 public:
  CutLine(Line& inner, size_t cutAt) : LineWrapper(inner), cutAt_(cutAt) {}
  size_t Write(std::string_view bytes, int* error) override {
    if (dropped_) return bytes.size();
    if (written_ + bytes.size() <= cutAt_) {
      const size_t n = LineWrapper::Write(bytes, error);
      written_ += n;
      return n;
    }
    LineWrapper::Write(bytes.substr(0, cutAt_ - written_), error);
    written_ = cutAt_;
    dropped_ = true;
    return bytes.size();
  }
  bool CarrierPresent() override { return !dropped_ && LineWrapper::CarrierPresent(); }

 private:
  size_t cutAt_;
  size_t written_ = 0;
  bool dropped_ = false;
};

// What a visit leaves in the door directory, as the test compares it.
struct Left {
  std::string players;
  std::string logResult;  // the result line of the one log entry, or "" for no entry
  int16_t minutes = 0, credit = 0;
};

// The line of `log`'s only entry that tells the result ("" without an entry).
std::string ResultOf(const std::string& log) {
  if (log.empty()) return "";
  if (Count(log, "\r\nOn ") != 1) return "entries: " + log;
  const size_t from = log.find(" -\r\n");
  return log.substr(from + 4, log.size() - from - 6);
}

std::string Dollars(float change) {
  if (change > 0) return "won $" + RemoveSpaces(FormatNumber(change)) + ".";
  if (change < 0) return "lost $" + RemoveSpaces(FormatNumber(-change)) + ".";
  return "tied for $0.";
}

std::string Minutes(int change) {
  if (change > 0) return "won" + FormatNumber(static_cast<float>(change)) + " minutes!";
  if (change < 0) return "lost" + FormatNumber(static_cast<float>(-change)) + " minutes!";
  return "tied for 0 minutes!";
}

std::string Record(const std::string& first, const std::string& last, float balance,
                   const std::string& stop) {
  return EncodePlayer(PlayerRecord{first, last, balance, stop, "y"});
}

// Where, in the bytes of the uncut visit, the output before a change ends: the change counts
// for a cut at or after that byte.
using ChangeAt = std::function<size_t(const std::string& uncut)>;

// After the line the caller's reply ends, once `prompt` has been shown the `nth` time.
ChangeAt AfterReplyTo(const std::string& prompt, int nth = 1) {
  return [prompt, nth](const std::string& uncut) {
    size_t at = 0;
    for (int i = 0; i < nth; ++i) at = uncut.find(prompt, i ? at + 1 : 0);
    return uncut.find("\r\n\r", at) + 3;
  };
}

// Just before the `nth` round's winner is named: the round's result is applied between the
// opponent's total (and its empty line) and that text.
ChangeAt BeforeWinner(int nth) {
  return [nth](const std::string& uncut) {
    size_t at = 0;
    for (int i = 0; i < nth; ++i) at = uncut.find("The winner this round is", i ? at + 1 : 0);
    return uncut.rfind("\r\n\r", at) + 3;
  };
}

struct VisitCase {
  const char* name;
  std::string players;  // the player file as the visit finds it
  std::vector<Hand> hands;
  std::function<void(ScriptedCaller&)> script;
  std::string sysOpF7At;  // the SysOp presses F7 once this text has reached the caller
  std::vector<ChangeAt> changes;
  // The files after a visit in which the changes marked true counted.
  std::function<Left(const std::vector<bool>& counted)> reference;
};

// The caller's side: banner, title, no instructions, no results, the stake.
void Opening(ScriptedCaller& c, const std::string& stake) {
  c.Answer(") to continue? ", "")
      .Answer(") to continue? ", "")
      .Answer("=no? ", "")
      .Answer("=yes? ", "n")
      .Answer("=S(core)? ", stake);
}
void Round(ScriptedCaller& c, const std::string& bet) {
  c.Answer("=quit? ", bet).Answer("=no? ", "").Answer(") to continue? ", "");
}
// Quits; a Score game then shows the rankings.
void Quit(ScriptedCaller& c, bool rankings = true) {
  c.Answer("=quit? ", "").Answer("=no? ", "y");
  if (rankings) c.Answer("=yes? ", "").Answer(") to continue? ", "");
}

// Round one won (8 against 7), two lost (2 against 6), three tied (5 against 5).
const std::vector<Hand> kWonLostTied = {HandOf(4, 4), HandOf(2, 2, 3), HandOf(1, 1),
                                        HandOf(3, 3), HandOf(2, 3),    HandOf(2, 2, 1)};

// A Score game against The Dealer settled: JOHN's record (after `others`) moved by `change`
// from $100, and its log entry.
Left ScoreSettled(const std::string& others, float change, const std::string& stop) {
  return Left{others + Record("JOHN", "Smith", 100 + change, stop),
              "JOHN Smith played The Dealer for score and " + Dollars(change), 30, 7};
}

std::vector<VisitCase> Cases() {
  const std::string john100 = Record("JOHN", "Smith", 100, "7");
  const std::string mary = Record("MARY", "Ann", 300, "5");
  std::vector<VisitCase> cases;
  cases.push_back({"a Score game won, lost and tied",
                   john100,
                   kWonLostTied,
                   [](ScriptedCaller& c) {
                     Opening(c, "s");
                     c.Answer("=0? ", "");
                     Round(c, "50");
                     Round(c, "20");
                     Round(c, "10");
                     Quit(c);
                   },
                   "",
                   {AfterReplyTo("=0? "), BeforeWinner(1), BeforeWinner(2), BeforeWinner(3)},
                   [john100](const std::vector<bool>& n) {
                     if (!n[0]) return Left{john100, "", 30, 7};
                     return ScoreSettled("", (n[1] ? 50.0f : 0) - (n[2] ? 20.0f : 0), "7");
                   }});
  cases.push_back({"a Time game won and lost",
                   "",
                   kWonLostTied,
                   [](ScriptedCaller& c) {
                     Opening(c, "t");
                     Round(c, "5");
                     Round(c, "3");
                     Quit(c, false);
                   },
                   "",
                   {AfterReplyTo("=S(core)? "), BeforeWinner(1), BeforeWinner(2)},
                   [](const std::vector<bool>& n) {
                     const int change = (n[1] ? 5 : 0) - (n[2] ? 3 : 0);
                     const auto minutes = static_cast<int16_t>(30 + change);
                     const auto credit = static_cast<int16_t>(7 + change);
                     if (!n[0]) return Left{"", "", minutes, credit};
                     return Left{"", "JOHN Smith played The Dealer for time and " + Minutes(change),
                                 minutes, credit};
                   }});
  cases.push_back({"a new player enrolled, one round won",
                   mary,
                   kWonLostTied,
                   [](ScriptedCaller& c) {
                     Opening(c, "s");
                     c.Answer("=yes? ", "").Answer("=9? ", "6").Answer(") to continue? ", "");
                     c.Answer("=0? ", "");
                     Round(c, "50");
                     Quit(c);
                   },
                   "",
                   {AfterReplyTo("=9? "), AfterReplyTo("=0? "), BeforeWinner(1)},
                   [mary](const std::vector<bool>& n) {
                     if (!n[0]) return Left{mary, "", 30, 7};
                     if (!n[1]) return Left{mary + Record("JOHN", "Smith", 100, "6"), "", 30, 7};
                     return ScoreSettled(mary, n[2] ? 50.0f : 0, "6");
                   }});
  cases.push_back({"F7 after a round won",
                   john100,
                   kWonLostTied,
                   [](ScriptedCaller& c) {
                     Opening(c, "s");
                     c.Answer("=0? ", "");
                     Round(c, "50");
                   },
                   "You currently have $\x1b[1;33m150",
                   {AfterReplyTo("=0? "), BeforeWinner(1)},
                   [john100](const std::vector<bool>& n) {
                     if (!n[0]) return Left{john100, "", 30, 7};
                     return ScoreSettled("", n[1] ? 50.0f : 0, "7");
                   }});
  return cases;
}

enum class Cut { kNone, kCarrier, kStop };

struct Played {
  Left left;
  std::string output;
  std::set<size_t> pieceStarts;  // every byte offset at which the door looked for a stop
  bool ended = false;
  std::string escaped;
};

// Plays `c` once, cut at byte `at` as `cut` says.
Played Play(const VisitCase& c, Cut cut, size_t at) {
  VisitFixture f;
  if (!c.players.empty()) f.files.Put(kPlayerFileName, c.players);
  StackedDeck deck(*f.door, c.hands);
  ScriptedCaller caller(f.line);
  c.script(caller);
  ScriptedSysOp sysOp(f.keyboard, f.line);
  if (!c.sysOpF7At.empty()) sysOp.Press(c.sysOpF7At, {ExtendedKey(kScanF7)});
  CutLine line(f.line, cut == Cut::kCarrier ? at : SIZE_MAX);
  FakeLineOpener opener(line);
  f.door->platform.lineOpener = &opener;
  Played run;
  // Every console operation looks for the host's stop before it gathers its piece: the
  // offsets seen then are where the pieces begin.
  auto produced = [&] { return f.line.output.size() + f.door->console.Gathered.size(); };
  FakeStopSignals stop;
  stop.arrives = [&] {
    run.pieceStarts.insert(produced());
    return cut == Cut::kStop && produced() > at;
  };
  f.door->platform.stopSignals = &stop;
  const VisitOutcome outcome = f.Run();
  run.ended = outcome.ended;
  run.escaped = outcome.escaped;
  run.output = f.line.output;
  run.left.players = f.files.Get(kPlayerFileName);
  run.left.logResult = ResultOf(f.files.Get(kLog));
  const DropFile drop = ParseDropFile(f.files.Get(VisitFixture::kDropFile));
  run.left.minutes = DropFileInteger(drop.minutesRemaining);
  run.left.credit = DropFileInteger(drop.creditMinutes);
  return run;
}

void ExpectLeft(const Left& got, const Left& want) {
  EXPECT_EQ(got.players, want.players);
  EXPECT_EQ(got.logResult, want.logResult);
  EXPECT_EQ(got.minutes, want.minutes);
  EXPECT_EQ(got.credit, want.credit);
}

// How `got` differs from `want`, "" when it does not.
std::string Differences(const Left& got, const Left& want) {
  std::string d;
  if (got.players != want.players) d += " [player file differs]";
  if (got.logResult != want.logResult)
    d += " [log: \"" + got.logResult + "\", not \"" + want.logResult + "\"]";
  if (got.minutes != want.minutes || got.credit != want.credit)
    d += " [drop file: " + std::to_string(got.minutes) + " minutes, " + std::to_string(got.credit) +
         " credited; not " + std::to_string(want.minutes) + ", " + std::to_string(want.credit) +
         "]";
  return d;
}

TEST(CommitPoints, ACutBeforeAnyPieceLeavesWhatTheCallerWasShown) {
  for (const VisitCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Played uncut = Play(c, Cut::kNone, 0);
    ASSERT_TRUE(uncut.ended) << uncut.escaped;
    if (!c.sysOpF7At.empty()) {
      ASSERT_THAT(uncut.output, testing::HasSubstr(" has returned you back to "));
    }
    std::vector<size_t> changeAt;
    for (const ChangeAt& change : c.changes) {
      changeAt.push_back(change(uncut.output));
      ASSERT_LE(changeAt.back(), uncut.output.size());
    }
    ExpectLeft(uncut.left, c.reference(std::vector<bool>(c.changes.size(), true)));
    ASSERT_GT(uncut.pieceStarts.size(), 50u);
    std::vector<std::string> wrong;
    std::set<std::string> kinds;
    for (size_t at : uncut.pieceStarts) {
      std::vector<bool> counted;
      for (size_t p : changeAt) counted.push_back(p <= at);
      const Left want = c.reference(counted);
      for (Cut cut : {Cut::kCarrier, Cut::kStop}) {
        const Played run = Play(c, cut, at);
        const std::string d = run.ended ? Differences(run.left, want) : " " + run.escaped;
        // One line for each way a cut goes wrong.
        if (d.empty() || !kinds.insert(d).second) continue;
        const std::string seen = Plain(uncut.output.substr(0, at));
        wrong.push_back((cut == Cut::kCarrier ? "carrier lost" : "stop") +
                        std::string(" after \"...") +
                        seen.substr(seen.size() > 40 ? seen.size() - 40 : 0) + "\":" + d);
      }
    }
    if (wrong.size() > 6) wrong.resize(6);
    EXPECT_THAT(wrong, testing::IsEmpty());
  }
}

// The cut the caller notices most: the screen stops at the first round's total, and the round
// must not count (the game is settled as it stood, a tie for nothing).
TEST(CommitPoints, ACutBeforeTheFirstRoundsTotalLeavesTheRoundUnplayed) {
  const VisitCase c = Cases().front();
  const Played uncut = Play(c, Cut::kNone, 0);
  const std::string shown = "The final total this round for you is";
  const size_t text = uncut.output.find(shown);
  ASSERT_NE(text, std::string::npos);
  // The piece after that text: the total itself.
  const auto next = uncut.pieceStarts.upper_bound(text);
  ASSERT_NE(next, uncut.pieceStarts.end());
  for (Cut cut : {Cut::kCarrier, Cut::kStop}) {
    const Played run = Play(c, cut, *next);
    if (cut == Cut::kCarrier) {
      EXPECT_EQ(Plain(run.output).substr(Plain(run.output).size() - shown.size()), shown);
    }
    EXPECT_EQ(run.left.players, c.players);  // the balance the game started with: $100
    EXPECT_EQ(run.left.logResult, "JOHN Smith played The Dealer for score and tied for $0.");
  }
}

}  // namespace
}  // namespace zendaro::test
