// Whole visits, from start-up to the end of the program, over the fakes: what reaches the
// caller, and the drop file, player file, game log and bulletins the visit leaves behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>

#include "base/text.h"
#include "game/visit_records.h"
#include "support/console_test_helpers.h"
#include "support/game_test_support.h"
#include "support/line_fakes.h"
#include "support/visit_harness.h"

namespace zendaro::test {
namespace {

const std::string kScoreBet = "=quit? \x1b[1;35m$";
const std::string kTimeBet = "minutes to bet with.\r\n\r";
const std::string kEnter = ") to continue? ";
const char* const kLog = "ZENDARO.LOG";
const char* const kErrorLog = "DoorErro.rs!";
constexpr double kStart = 14 * 3600 + 30 * 60;  // the fake clock's 14:30:00
constexpr double kThink = 5;                    // seconds the caller takes for each answer

// The caller's side of a visit, prompt by prompt.
class Caller {
 public:
  explicit Caller(VisitFixture& f) : script_(f.line) { script_.Thinking(f.clock, kThink); }
  Caller& Answer(const std::string& text, const std::string& reply) {
    script_.Answer(text, reply);
    return *this;
  }
  Caller& HangUp(const std::string& text) {
    script_.HangUp(text);
    return *this;
  }
  // Banner, title, no instructions, no results, then the stake question.
  Caller& Opening(const std::string& stake) {
    return Answer(kEnter, "")
        .Answer(kEnter, "")
        .Answer("=no? ", "")
        .Answer("=yes? ", "n")
        .Answer("=S(core)? ", stake);
  }
  // Playable, stopping at 6.
  Caller& Enrol() { return Answer("=yes? ", "").Answer("=9? ", "6").Answer(kEnter, ""); }
  Caller& Round(const std::string& bet, const std::string& prompt = kScoreBet) {
    return Answer(prompt, bet).Answer("=no? ", "").Answer(kEnter, "");
  }
  Caller& Quit(const std::string& prompt = kScoreBet) {
    return Answer(prompt, "").Answer("=no? ", "y");
  }
  // Sees the rankings, then the closing screen comes.
  Caller& Rankings() { return Answer("=yes? ", "").Answer(kEnter, ""); }
  size_t Pending() const { return script_.Pending(); }
  std::string Waiting() const { return script_.Waiting(); }

 private:
  ScriptedCaller script_;
};

// Hands (caller's first, then the opponent's) for a round the caller wins, 8 against 7 (the
// dealer draws a third card), and one the caller loses, 2 against 6.
std::vector<Hand> WonThenLost() {
  return {HandOf(4, 4), HandOf(2, 2, 3), HandOf(1, 1), HandOf(3, 3)};
}

std::string Farewell(const std::string& part = "afternoon", const std::string& name = "JOHN") {
  const std::string whole =
      "Have a good " + part + ", " + name + ". Returning to " + VisitFixture::kBbsName + " ...";
  return kWhite + std::string((80 - whole.size()) / 2, ' ') + "Have a good " + part + ", " + kRed +
         name + kWhite + ". Returning to " + kBlue + VisitFixture::kBbsName + kWhite + " ...\r\n\r";
}

std::string LogEntry(const std::string& time, const std::string& result) {
  return "\r\nOn 06-01-1989 at " + time + " -\r\n" + result + "\r\n";
}

// What the drop file must hold after the visit: the bytes the BBS wrote, but for the minutes
// remaining and the credit minutes.
std::string DropFileAfter(const VisitFixture& f, int16_t minutes, int16_t credit) {
  SampleDropFile expected;
  expected.bytes = f.dropAsWritten;
  return expected.Minutes(minutes).Credit(credit).bytes;
}

double Elapsed(VisitFixture& f) {
  return f.door->Now() - kStart;
}

// Whole minutes left after `seconds` (the drop file's 30 minutes and what was won or lost)
// less the time the visit took.
int16_t MinutesLeft(VisitFixture& f, double seconds) {
  return static_cast<int16_t>(RoundHalfEven((seconds - Elapsed(f)) / 60.0));
}

// The drop file after a visit cut short: time is charged as the door waits, so the last slice
// of a wait (a second of the fake waiter) may not have been charged yet when a failure or a
// hang-up ended the visit.
void ExpectDropFileBack(VisitFixture& f, double seconds, int16_t credit) {
  const std::string written = f.files.Get(VisitFixture::kDropFile);
  const std::string charged = DropFileAfter(f, MinutesLeft(f, seconds), credit);
  if (written == charged) return;
  EXPECT_EQ(written, DropFileAfter(f, MinutesLeft(f, seconds + 1), credit));
}

std::string PlayerBytes(const std::string& first, const std::string& last, float balance,
                        const std::string& stop, const std::string& plays) {
  return EncodePlayer(PlayerRecord{first, last, balance, stop, plays});
}

#define EXPECT_ENDED(outcome, caller)                        \
  do {                                                       \
    EXPECT_TRUE((outcome).ended) << (outcome).escaped;       \
    EXPECT_EQ((caller).Pending(), 0u) << (caller).Waiting(); \
  } while (0)

// A new caller's Score visit: enrols (playable, stopping at 6), plays The Dealer, wins $50,
// loses $30, quits and looks at the rankings.
struct ScoreVisit {
  explicit ScoreVisit(VisitFixture& f) : deck(*f.door, WonThenLost()), caller(f) {
    caller.Opening("s").Enrol().Answer("=0? ", "").Round("50").Round("30").Quit().Rankings();
  }
  StackedDeck deck;
  Caller caller;
};

TEST(VisitScenario, NewCallerPlaysTheDealerForScore) {
  VisitFixture f;
  ScoreVisit visit(f);
  const Caller& caller = visit.caller;
  VisitOutcome outcome = f.Run();
  EXPECT_ENDED(outcome, caller);
  EXPECT_EQ(visit.deck.deals, 4);

  const std::string text = Plain(f.line.output);
  EXPECT_THAT(text, testing::HasSubstr(
                        "\f\r\n\r                           Quillon Software - Zendaro\r\n\r"));
  EXPECT_THAT(text, testing::HasSubstr("                                     Z E N\r\n\r"));
  EXPECT_THAT(text, testing::Not(testing::HasSubstr("How to play.")));  // no instructions
  EXPECT_THAT(text, testing::Not(testing::HasSubstr("List results")));  // no results
  EXPECT_THAT(text, testing::HasSubstr("Shuffling the six decks of cards ..........\r\n\r\r\n\r"));
  EXPECT_THAT(text, testing::HasSubstr("\\ 30 min. left \\ Play for extra (T)ime, or for (S)core"));
  EXPECT_THAT(text, testing::HasSubstr("Welcome to Quillon Software's casino, JOHN!"));
  EXPECT_THAT(text, testing::HasSubstr("  0. The Dealer  $1000                 |\r\n\r\r\n\r"));
  EXPECT_THAT(text, testing::HasSubstr("The winner this round is ... you!"));
  EXPECT_THAT(text, testing::HasSubstr("You currently have $150 to bet with.\r\n\r"
                                       "Your opponent, The Dealer, has $950 left to play with."));
  EXPECT_THAT(text, testing::HasSubstr("The winner this round is ... The Dealer!"));
  EXPECT_THAT(text, testing::HasSubstr("\f\r\n\r\r\n\rRanking users ...\r\n\r\r\n\r"));
  EXPECT_THAT(text,
              testing::HasSubstr("   1. JOHN Smith  " + std::string(26, '.') + "  $120\r\n\r"));
  EXPECT_THAT(text,
              testing::HasSubstr("                                  Zendaro 1.0\r\n\r"
                                 "                           Zendaro Multi-Player Door\r\n\r"));
  EXPECT_THAT(text, testing::HasSubstr("Updating bulletins with the latest top ten scores ..."));
  const std::string farewell = Farewell();
  ASSERT_GE(f.line.output.size(), farewell.size());
  EXPECT_EQ(f.line.output.substr(f.line.output.size() - farewell.size()), farewell);
  EXPECT_EQ(Count(text, "Have a good"), 1u);
  EXPECT_NE(RowWith(f.screen, "Have a good afternoon, JOHN. Returning to Zen Board ..."), 0);

  EXPECT_EQ(f.files.Get(kPlayerFileName), PlayerBytes("JOHN", "Smith", 120, "6", "y"));
  EXPECT_EQ(f.files.Get(kLog),
            LogEntry("14:31:26", "JOHN Smith played The Dealer for score and won $20."));
  EXPECT_THAT(
      f.files.Get("BltTopg"),
      testing::HasSubstr("JOHN Smith  \x1b[1;35m" + std::string(26, '.') + "\x1b[1;32m  $120\r\n"));
  EXPECT_THAT(f.files.Get("BltTop"),
              testing::HasSubstr("JOHN Smith  " + std::string(26, '.') + "  $120\r\n"));
  EXPECT_EQ(f.DropFileWrites(), 1);
  EXPECT_GT(Elapsed(f), 60);
  EXPECT_EQ(f.files.Get(VisitFixture::kDropFile), DropFileAfter(f, MinutesLeft(f, 1800), 7));
  EXPECT_FALSE(f.files.Has(kErrorLog));
  EXPECT_TRUE(f.line.closed);
  EXPECT_EQ(f.line.dtrRaised, 1);
}

TEST(VisitScenario, ABrokeCallerIsLentAHundredAndPaysItBack) {
  struct Case {
    std::vector<Hand> hands;
    std::string bet;
    float stored;
    std::string result;
    std::string ranked;
  } cases[] = {
      {{HandOf(1, 1), HandOf(3, 3)}, "60", -60, "lost $60.", "$-60"},
      {{HandOf(4, 4), HandOf(2, 2, 3)}, "50", 50, "won $50.", "$50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    VisitFixture f;
    const std::string other = PlayerBytes("BOB", "Jones", 40, "0", "n");
    f.files.Put(kPlayerFileName, other + PlayerBytes("JOHN", "Smith", 0, "5", "y"));
    StackedDeck deck(*f.door, c.hands);
    Caller caller(f);
    caller.Opening("").Answer(kEnter, "").Answer("=0? ", "0").Round(c.bet).Quit().Rankings();
    VisitOutcome outcome = f.Run();
    EXPECT_ENDED(outcome, caller);

    const std::string text = Plain(f.line.output);
    EXPECT_THAT(text, testing::HasSubstr(
                          "\r\n\rUh-oh! You don't have any money, we'll LEND you $100 to start!"
                          "\r\n\r\r\n\r"));
    EXPECT_THAT(text, testing::Not(testing::HasSubstr("Welcome to Quillon Software's casino")));
    EXPECT_THAT(text, testing::HasSubstr("You currently have $100 to bet with."));
    // The stored balance (what the game left on top of the old 0) is what is ranked.
    EXPECT_THAT(text, testing::HasSubstr("JOHN Smith  " + std::string(26, '.') + "  " + c.ranked +
                                         "\r\n\r"));
    EXPECT_EQ(f.files.Get(kPlayerFileName),
              other + PlayerBytes("JOHN", "Smith", c.stored, "5", "y"));
    EXPECT_EQ(f.files.Get(kLog),
              LogEntry("14:31:01", "JOHN Smith played The Dealer for score and " + c.result));
    EXPECT_EQ(f.DropFileWrites(), 1);
    EXPECT_EQ(f.files.Get(VisitFixture::kDropFile), DropFileAfter(f, MinutesLeft(f, 1800), 7));
  }
}

TEST(VisitScenario, TimeGamesMoveTheCallersMinutes) {
  struct Case {
    const char* name;
    std::vector<Hand> hands;
    int won;  // minutes the caller won (negative: lost)
    std::string result;
  } cases[] = {
      {"won", {HandOf(4, 4), HandOf(2, 2, 3)}, 5, "won 5 minutes!"},
      {"lost", {HandOf(1, 1), HandOf(3, 3)}, -5, "lost 6 minutes!"},
      {"tied", {HandOf(3, 3), HandOf(2, 4)}, 0, "tied for 0 minutes!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VisitFixture f;
    StackedDeck deck(*f.door, c.hands);
    Caller caller(f);
    caller.Opening("t").Round("5", kTimeBet).Quit(kTimeBet);
    VisitOutcome outcome = f.Run();
    EXPECT_ENDED(outcome, caller);

    const std::string text = Plain(f.line.output);
    EXPECT_THAT(text, testing::HasSubstr("You currently have 30 minutes to bet with.\r\n\r"
                                         "Your opponent, The Dealer, has 44 minutes to bet with."));
    EXPECT_THAT(text, testing::HasSubstr("Your opponent, The Dealer, has " +
                                         std::to_string(44 - c.won) + " minutes to bet with."));
    // No player file, no rankings, no bulletins.
    EXPECT_THAT(text, testing::Not(testing::HasSubstr("Ranking users")));
    EXPECT_THAT(text, testing::Not(testing::HasSubstr("Updating bulletins")));
    EXPECT_THAT(text, testing::HasSubstr("Brought to you by Quillon Software"));
    for (const std::string& entry : f.files.log)
      EXPECT_THAT(entry, testing::Not(testing::HasSubstr(kPlayerFileName))) << entry;
    EXPECT_FALSE(f.files.Has("BltTop"));
    EXPECT_FALSE(f.files.Has("BltTopg"));
    const std::string farewell = Farewell();
    EXPECT_EQ(f.line.output.substr(f.line.output.size() - farewell.size()), farewell);

    EXPECT_EQ(f.files.Get(kLog),
              LogEntry("14:30:51", "JOHN Smith played The Dealer for time and " + c.result));
    EXPECT_EQ(f.DropFileWrites(), 1);
    EXPECT_EQ(f.files.Get(VisitFixture::kDropFile),
              DropFileAfter(f, MinutesLeft(f, 1800 + 60 * c.won), static_cast<int16_t>(7 + c.won)));
  }
}

TEST(VisitScenario, MinutesAddedByTheSysOpHideTheDealersWin) {
  VisitFixture f;
  StackedDeck deck(*f.door, {HandOf(1, 1), HandOf(3, 3)});
  Caller caller(f);
  caller.Opening("t").Round("2", kTimeBet).Quit(kTimeBet);
  ScriptedSysOp sysOp(f.keyboard, f.line);
  const std::string f1 = ExtendedKey(kScanF1);
  sysOp.Press("The winner this round is ... \x1b[1;35mThe Dealer", {f1, f1, f1});
  VisitOutcome outcome = f.Run();
  EXPECT_ENDED(outcome, caller);
  EXPECT_EQ(sysOp.Pending(), 0u);

  const std::string text = Plain(f.line.output);
  EXPECT_THAT(text, testing::HasSubstr("Your opponent, The Dealer, has 46 minutes to bet with."));
  EXPECT_THAT(text, testing::HasSubstr("You currently have 30 minutes to bet with."));
  EXPECT_EQ(f.files.Get(kLog),
            LogEntry("14:30:51", "JOHN Smith played The Dealer for time and  minutes!"));
  EXPECT_EQ(f.files.Get(VisitFixture::kDropFile),
            DropFileAfter(f, MinutesLeft(f, 1800 - 120 + 180), 7 - 2 + 3));
}

// What the door gathers for the caller is sent before it waits for the caller, pauses, hands
// the terminal to the SysOp's shell or lets go of the line: never left standing meanwhile.
TEST(VisitScenario, NothingGatheredIsLeftUnsentWhenTheDoorWaits) {
  VisitFixture f;
  std::map<std::string, int> moments, unsent;
  auto look = [&](const std::string& what) {
    ++moments[what];
    if (!f.door->console.Gathered.empty()) ++unsent[what];
  };
  struct Observed : ClockWrapper, Shell {
    Observed(FakeClock& clock, FakeShell& shell, std::function<void(const std::string&)> look)
        : ClockWrapper(clock), shell_(shell), look_(std::move(look)) {}
    void Pause(double seconds) override {
      look_("pause");
      ClockWrapper::Pause(seconds);
    }
    void RunInteractive(const std::string& interpreter) override {
      look_("shell");
      shell_.RunInteractive(interpreter);
    }
    FakeShell& shell_;
    std::function<void(const std::string&)> look_;
  } observed(f.clock, f.shell, look);
  struct ClosingLine : LineWrapper {
    using LineWrapper::LineWrapper;
    void Close() override {
      look("close");
      LineWrapper::Close();
    }
    std::function<void(const std::string&)> look;
  } line(f.line);
  line.look = look;
  FakeLineOpener opener(line);
  f.door->platform.clock = &observed;
  f.door->platform.shell = &observed;
  f.door->platform.lineOpener = &opener;
  f.beforeWait = [&] { look("wait"); };
  StackedDeck deck(*f.door, {HandOf(4, 4), HandOf(2, 2, 3)});
  Caller caller(f);
  caller.Opening("t").Round("2", kTimeBet).Quit(kTimeBet);
  // While the caller thinks over the first bet: a chat, then the shell.
  ScriptedSysOp sysOp(f.keyboard, f.line);
  sysOp.Press(kTimeBet, {ExtendedKey(kScanF10)})
      .Press("SysOp chat active at", {"\x1b"})
      .Press("SysOp chat ended at", {ExtendedKey(kScanF6)});
  VisitOutcome outcome = f.Run();
  EXPECT_ENDED(outcome, caller);
  EXPECT_EQ(sysOp.Pending(), 0u);
  EXPECT_EQ(f.shell.runs.size(), 1u);
  for (const char* what : {"wait", "pause", "shell", "close"}) {
    EXPECT_GT(moments[what], 0) << what;
    EXPECT_EQ(unsent[what], 0) << what;
  }
  EXPECT_THAT(Plain(f.line.output), testing::HasSubstr("I'm back! Thanks for waiting, JOHN!"));
  EXPECT_EQ(f.line.output.substr(f.line.output.size() - Farewell().size()), Farewell());
}

TEST(VisitScenario, AGameAgainstAStoredPlayerWritesBothRecords) {
  struct Case {
    std::string first, last, shown;
  } cases[] = {
      {"MARY ANN", "Van dyke", "MARYANN Vandyke"},
      {"The", "Dealer", "The Dealer"},  // a stored player who only bears the house's name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    VisitFixture f;
    const std::string bob = PlayerBytes("BOB", "Jones", 40, "0", "n");
    f.files.Put(kPlayerFileName, PlayerBytes(c.first, c.last, 300, "5", "y") +
                                     PlayerBytes("JOHN", "Smith", 200, "7", "y") + bob);
    // The opponent (stop total 5) draws on 4 and ends on 7 against 8, then stands on 6
    // against 2.
    StackedDeck deck(*f.door, WonThenLost());
    Caller caller(f);
    caller.Opening("s").Answer("=0? ", "1").Round("50").Round("30").Quit().Rankings();
    VisitOutcome outcome = f.Run();
    EXPECT_ENDED(outcome, caller);

    const std::string text = Plain(f.line.output);
    EXPECT_THAT(text, testing::HasSubstr("  1. " + c.shown + "  $300"));
    EXPECT_THAT(text, testing::HasSubstr("  3. BOB Jones  $40"));
    EXPECT_THAT(text,
                testing::Not(testing::HasSubstr("  2. JOHN Smith  $200")));  // not the caller's own
    EXPECT_THAT(text, testing::HasSubstr(c.shown + " takes another card!"));
    EXPECT_THAT(text, testing::HasSubstr(c.shown + " declines to take a third card."));
    EXPECT_THAT(text,
                testing::HasSubstr("Your opponent, " + c.shown + ", has $280 left to play with."));
    EXPECT_EQ(f.files.Get(kPlayerFileName), PlayerBytes(c.first, c.last, 280, "5", "y") +
                                                PlayerBytes("JOHN", "Smith", 220, "7", "y") + bob);
    EXPECT_EQ(f.files.Get(kLog),
              LogEntry("14:31:11", "JOHN Smith played " + c.shown + " for score and won $20."));
    EXPECT_THAT(
        f.files.Get("BltTop"),
        testing::HasSubstr(c.shown + "  " + std::string(36 - c.shown.size(), '.') + "  $280\r\n"));
    EXPECT_EQ(f.DropFileWrites(), 1);
  }
}

// Every way a visit is cut short mid-game, after a round won for $50: the game is settled
// once, at once, with nothing more for the caller (no rankings, no farewell), and the drop file
// goes back. A host stopping the door (SIGHUP, SIGTERM) is the caller's carrier lost, in a
// local visit too.
TEST(VisitScenario, AVisitCutShortMidGameSettlesItOnce) {
  struct Case {
    const char* name;
    bool local;
    bool hostStops;
    std::function<void(VisitFixture&, Caller&, FakeStopSignals&, ScriptedSysOp&)> play;
    std::string player;    // the player file after the visit
    const char* loggedAt;  // the moment of the game's log entry; nullptr where it is the
                           // moment the door next looks for the host's stop
    bool carrierDropped;
  } cases[] = {
      {"the caller hangs up", false, false,
       [](VisitFixture&, Caller& caller, FakeStopSignals&, ScriptedSysOp&) {
         caller.Opening("s").Enrol().Answer("=0? ", "").Round("50").HangUp(kScoreBet);
       },
       PlayerBytes("JOHN", "Smith", 150, "6", "y"), "14:31:06", true},
      {"a host's stop", false, true,
       [](VisitFixture& f, Caller& caller, FakeStopSignals& stop, ScriptedSysOp&) {
         caller.Opening("s").Enrol().Answer("=0? ", "").Round("50");
         stop.arrives = [&f] { return Count(f.line.output, kScoreBet) == 2; };
       },
       PlayerBytes("JOHN", "Smith", 150, "6", "y"), nullptr, true},
      {"a host's stop in a local visit", true, true,
       [](VisitFixture& f, Caller&, FakeStopSignals& stop, ScriptedSysOp&) {
         f.drop.Connect("Local");
         // Two rounds typed ahead; the signal comes once the first is won.
         for (const char* answer : {"", "", "", "n", "s", "", "6", "", "", "50", "", "", "30", ""})
           f.keyboard.PressText(std::string(answer) + "\r");
         stop.arrives = [&f] { return f.door->session.Game.callerBalance == 150; };
       },
       PlayerBytes("JOHN", "Smith", 150, "6", "y"), nullptr, true},
      {"the SysOp sends the caller back", false, false,
       [](VisitFixture& f, Caller& caller, FakeStopSignals&, ScriptedSysOp& sysOp) {
         f.files.Put(kPlayerFileName, PlayerBytes("JOHN", "Smith", 200, "7", "y"));
         caller.Opening("s").Answer("=0? ", "").Round("50");
         sysOp.Press("You currently have $\x1b[1;33m250", {ExtendedKey(kScanF7)});
       },
       PlayerBytes("JOHN", "Smith", 250, "7", "y"), "14:30:46", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VisitFixture f;
    FakeStopSignals stop;
    if (c.hostStops) f.door->platform.stopSignals = &stop;
    StackedDeck deck(*f.door, WonThenLost());
    Caller caller(f);
    ScriptedSysOp sysOp(f.keyboard, f.line);
    c.play(f, caller, stop, sysOp);
    VisitOutcome outcome = f.Run();
    EXPECT_ENDED(outcome, caller);
    EXPECT_EQ(sysOp.Pending(), 0u);
    EXPECT_EQ(stop.requested, c.hostStops);

    EXPECT_EQ(f.files.Get(kPlayerFileName), c.player);
    const std::string log = f.files.Get(kLog);
    const std::string result = "JOHN Smith played The Dealer for score and won $50.";
    if (c.loggedAt) {
      EXPECT_EQ(log, LogEntry(c.loggedAt, result));
    } else {
      EXPECT_EQ(Count(log, "\r\nOn "), 1u) << log;
      EXPECT_NE(log.find(result), std::string::npos) << log;
    }
    const std::string text = Plain(f.line.output);
    EXPECT_THAT(text, testing::Not(testing::HasSubstr("Ranking users")));
    EXPECT_THAT(text, testing::Not(testing::HasSubstr("Have a good")));
    EXPECT_EQ(RowWith(f.screen, "Carrier dropped! Returning to Zen Board ...") != 0,
              c.carrierDropped);
    EXPECT_EQ(RowWith(f.screen, "Have a good"), 0);
    EXPECT_EQ(f.DropFileWrites(), 1);
    EXPECT_FALSE(f.files.Has(kErrorLog));
    if (c.local) {
      EXPECT_EQ(f.line.touches, 0);
    } else {
      EXPECT_EQ(f.files.Get(VisitFixture::kDropFile), DropFileAfter(f, MinutesLeft(f, 1800), 7));
      EXPECT_TRUE(f.line.closed);
      EXPECT_EQ(f.line.dtrRaised, 1);
    }
  }
}

TEST(VisitScenario, AStopSignalAfterTheGameDoesNotSettleItAgain) {
  VisitFixture f;
  FakeStopSignals stop;
  f.door->platform.stopSignals = &stop;
  StackedDeck deck(*f.door, WonThenLost());
  Caller caller(f);
  caller.Opening("s").Enrol().Answer("=0? ", "").Round("50").Quit();
  stop.arrives = [&f] { return f.line.output.find("players' rankings") != std::string::npos; };
  VisitOutcome outcome = f.Run();
  EXPECT_ENDED(outcome, caller);
  EXPECT_EQ(f.files.Get(kPlayerFileName), PlayerBytes("JOHN", "Smith", 150, "6", "y"));
  EXPECT_EQ(Count(f.files.Get(kLog), "\r\nOn "), 1u);
  EXPECT_EQ(f.DropFileWrites(), 1);
  EXPECT_EQ(f.files.Get(VisitFixture::kDropFile), DropFileAfter(f, MinutesLeft(f, 1800), 7));
  EXPECT_EQ(Plain(f.line.output).find("Have a good"), std::string::npos);
}

TEST(VisitScenario, AHangUpAfterTheFarewellWritesTheDropFileTwiceAlike) {
  VisitFixture f;
  HangsUpAtClose hangsUp(f.line);
  FakeLineOpener opener(hangsUp);
  f.door->platform.lineOpener = &opener;
  RecordingFiles recording(f.files);
  f.door->platform.files = &recording;
  StackedDeck deck(*f.door, WonThenLost());
  Caller caller(f);
  caller.Opening("t").Round("5", kTimeBet).Quit(kTimeBet);
  VisitOutcome outcome = f.Run();
  EXPECT_ENDED(outcome, caller);

  const std::string farewell = Farewell();
  EXPECT_EQ(f.line.output.substr(f.line.output.size() - farewell.size()), farewell);
  EXPECT_NE(RowWith(f.screen, "Carrier dropped! Returning to Zen Board ..."), 0);
  EXPECT_EQ(f.DropFileWrites(), 2);
  const std::string expected = DropFileAfter(f, MinutesLeft(f, 1800 + 300), 7 + 5);
  EXPECT_EQ(recording.writes, (std::vector<std::string>{expected, expected}));
  EXPECT_EQ(f.files.Get(VisitFixture::kDropFile), expected);
  // The game was settled at its end and is not settled again.
  EXPECT_EQ(f.files.Get(kLog),
            LogEntry("14:30:51", "JOHN Smith played The Dealer for time and won 5 minutes!"));
}

// The game's result in a log entry, without the moment it was written.
std::string LoggedResult(const std::string& log) {
  const size_t from = log.find(" -\r\n");
  return from == std::string::npos ? "" : log.substr(from + 4);
}

// Going idle or running out of time mid-game must not erase the game: the records and the log
// entry are what a hang-up at the same moment leaves.
TEST(VisitScenario, ATimeOutMidGameSettlesAsAHangUpThereWould) {
  struct Case {
    const char* name;
    const char* stake;
    const char* bet;
    std::string prompt;
    std::string shown;   // the time-out's own text
    std::string goneAt;  // where the other visit's caller is gone: the last text shown
    std::string result;  // the log entry's result
  } cases[] = {
      {"keyboard time-out", "s", "50", kScoreBet, "Keyboard timeout!\r\n\r",
       "You currently have $250 to bet with.",
       "JOHN Smith played The Dealer for score and won $50.\r\n"},
      {"time used up", "t", "30", kTimeBet, "CAUTION: Auto return to BBS in (0) min.!",
       "The winner this round is ... ",
       "JOHN Smith played The Dealer for time and lost 31 minutes!\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool timeGame = std::string(c.stake) == "t";
    auto play = [&](VisitFixture& f) {
      f.files.Put(kPlayerFileName, PlayerBytes("JOHN", "Smith", 200, "7", "y"));
      StackedDeck deck(*f.door,
                       timeGame ? std::vector<Hand>{HandOf(1, 1), HandOf(3, 3)} : WonThenLost());
      Caller caller(f);
      caller.Opening(c.stake);
      if (!timeGame) caller.Answer("=0? ", "");
      caller.Answer(c.prompt, c.bet).Answer("=no? ", "");
      if (!timeGame) caller.Answer(kEnter, "");
      // Then the caller never answers again.
      VisitOutcome outcome = f.Run();
      EXPECT_ENDED(outcome, caller);
    };
    VisitFixture timedOut, gone;
    play(timedOut);
    // The other caller is gone once the same text has been shown: the host's stop is heard at
    // the next output, as a carrier lost there would be.
    FakeStopSignals stop;
    stop.arrives = [&] {
      return Plain(gone.line.output + gone.door->console.Gathered).find(c.goneAt) !=
             std::string::npos;
    };
    gone.door->platform.stopSignals = &stop;
    play(gone);
    ASSERT_TRUE(stop.requested);
    EXPECT_THAT(Plain(timedOut.line.output), testing::HasSubstr(c.shown));
    const std::string farewell = Farewell();
    const std::string& out = timedOut.line.output;
    ASSERT_GE(out.size(), farewell.size());
    EXPECT_EQ(out.substr(out.size() - farewell.size()), farewell);
    EXPECT_TRUE(timedOut.door->settled);
    EXPECT_EQ(timedOut.files.Get(kPlayerFileName), gone.files.Get(kPlayerFileName));
    EXPECT_EQ(LoggedResult(timedOut.files.Get(kLog)), c.result);
    EXPECT_EQ(LoggedResult(gone.files.Get(kLog)), c.result);
    EXPECT_EQ(Count(timedOut.files.Get(kLog), "\r\nOn "), 1u);
    EXPECT_EQ(timedOut.DropFileWrites(), 1);
    EXPECT_EQ(RowWith(timedOut.screen, "Carrier dropped!"), 0);
  }
}

// Looks at the caller's line when the door turns to a file after having shown a given text:
// what the caller holds then, and what the door still keeps back for it.
class FileStepWatch : public FilesWrapper {
 public:
  FileStepWatch(VisitFixture& f, std::string shown, std::string path)
      : FilesWrapper(f.files), f_(f), shown_(std::move(shown)), path_(std::move(path)) {}
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override {
    Look(path);
    return FilesWrapper::Open(path, mode);
  }
  void ReplaceWhole(const std::string& path, std::string_view contents) override {
    Look(path);
    FilesWrapper::ReplaceWhole(path, contents);
  }
  bool looked = false;
  std::string lineHeld, keptBack;

 private:
  void Look(const std::string& path) {
    if (looked || path != path_) return;
    if (Plain(f_.line.output + f_.door->console.Gathered).find(shown_) == std::string::npos) return;
    looked = true;
    lineHeld = Plain(f_.line.output);
    keptBack = f_.door->console.Gathered;
  }
  VisitFixture& f_;
  std::string shown_, path_;
};

// A step that may take long (a lock another node holds, a long file) begins only once the
// caller has what the door last showed: a message announcing the step, or the end of the
// answer that led to it.
TEST(VisitScenario, WhatWasShownReachesTheCallerBeforeALongStep) {
  const auto score = [](Caller& c) {
    c.Opening("s").Enrol().Answer("=0? ", "").Round("50").Round("30").Quit().Rankings();
  };
  struct Case {
    const char* step;
    std::function<void(Caller&)> script;
    std::string shown;
    std::string path;
  } cases[] = {
      {"enrolment after a stop total too low",
       [](Caller& c) {
         c.Opening("s").Answer("=yes? ", "").Answer("=9? ", "0").Answer(kEnter, "");
         c.Answer("=0? ", "").Quit().Rankings();
       },
       "Sorry, amount specified is too low! Defaulting to 9.\r\n\r", kPlayerFileName},
      {"settlement after the caller quits", score, "=no? y\r\r\n\r", kPlayerFileName},
      {"ranking", score, "Ranking users ...\r\n\r\r\n\r", kPlayerFileName},
      {"bulletins", score, "Updating bulletins with the latest top ten scores ...\r\n\r",
       "BltTopg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    VisitFixture f;
    FileStepWatch watch(f, c.shown, c.path);
    f.door->platform.files = &watch;
    StackedDeck deck(*f.door, WonThenLost());
    Caller caller(f);
    c.script(caller);
    VisitOutcome outcome = f.Run();
    EXPECT_ENDED(outcome, caller);
    ASSERT_TRUE(watch.looked);
    EXPECT_THAT(watch.lineHeld, testing::EndsWith(c.shown));
    EXPECT_EQ(watch.keptBack, "");
  }
}

// Where a visit pauses, hands the terminal to the SysOp's shell or lets the line go, it looks
// at what the caller holds and at what the door still keeps back.
struct StillMoments {
  explicit StillMoments(VisitFixture& f) : f_(f), clock(*this), shell(*this), line(*this) {
    f.door->platform.clock = &clock;
    f.door->platform.shell = &shell;
    f.door->platform.lineOpener = &opener;
  }
  struct Moment {
    std::string what, lineHeld, keptBack;
  };
  void Look(const std::string& what) {
    moments.push_back({what, Plain(f_.line.output), f_.door->console.Gathered});
  }
  int Count(const std::string& what) const {
    return static_cast<int>(std::count_if(moments.begin(), moments.end(),
                                          [&](const Moment& m) { return m.what == what; }));
  }
  struct Clock : ClockWrapper {
    explicit Clock(StillMoments& m) : ClockWrapper(m.f_.clock), m_(m) {}
    void Pause(double seconds) override {
      m_.Look("pause");
      ClockWrapper::Pause(seconds);
    }
    StillMoments& m_;
  };
  struct ShellWatch : Shell {
    explicit ShellWatch(StillMoments& m) : m_(m) {}
    void RunInteractive(const std::string& interpreter) override {
      m_.Look("shell");
      m_.f_.shell.RunInteractive(interpreter);
    }
    StillMoments& m_;
  };
  struct LineWatch : LineWrapper {
    explicit LineWatch(StillMoments& m) : LineWrapper(m.f_.line), m_(m) {}
    void Close() override {
      m_.Look("close");
      LineWrapper::Close();
    }
    StillMoments& m_;
  };
  VisitFixture& f_;
  Clock clock;
  ShellWatch shell;
  LineWatch line;
  FakeLineOpener opener{line};
  std::vector<Moment> moments;
};

TEST(VisitScenario, NothingIsKeptBackWhenTheDoorPausesShellsOrLetsTheLineGo) {
  struct Case {
    const char* way;
    std::function<void(VisitFixture&, Caller&)> script;
    unsigned char sysOpKey;  // pressed once the caller is asked for a bet; 0: none
    std::string lastShown;   // what the caller must hold when the line is let go
    int shells;
    int pauses;  // at least: the shuffle's ten dots each come after one
  } cases[] = {
      {"the farewell, with a shell on the way",
       [](VisitFixture&, Caller& c) {
         c.Opening("s").Enrol().Answer("=0? ", "").Round("50").Round("30").Quit().Rankings();
       },
       kScanF6, "Returning to Zen Board ...\r\n\r", 1, 10},
      {"the SysOp's return key",
       [](VisitFixture&, Caller& c) { c.Opening("s").Enrol().Answer("=0? ", ""); }, kScanF7,
       "has returned you back to Zen Board ...\r\n\r", 0, 10},
      {"a keyboard time-out", [](VisitFixture&, Caller& c) { c.Opening("s"); }, 0,
       "Keyboard timeout!\r\n\r", 0, 10},
      {"the time used up",
       [](VisitFixture& f, Caller& c) {
         f.drop.Minutes(2);
         c.Opening("t").Answer(kTimeBet, "1").Answer("=no? ", "");
       },
       0, "CAUTION: Auto return to BBS in (0) min.!\r\n\r", 0, 10},
      {"a failure's report",
       [](VisitFixture& f, Caller& c) {
         f.files.Remove("ZENDARO.INS");
         c.Answer(kEnter, "").Answer(kEnter, "").Answer("=no? ", "y");
       },
       0, "Tell the SysOp: Zendaro error.\r\n\r", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    VisitFixture f;
    StillMoments still(f);
    StackedDeck deck(*f.door, WonThenLost());
    Caller caller(f);
    c.script(f, caller);
    ScriptedSysOp sysOp(f.keyboard, f.line);
    if (c.sysOpKey) sysOp.Press("Place your bet now", {ExtendedKey(c.sysOpKey)});
    VisitOutcome outcome = f.Run();
    EXPECT_ENDED(outcome, caller);
    EXPECT_EQ(sysOp.Pending(), 0u);
    EXPECT_GE(still.Count("pause"), c.pauses);
    EXPECT_EQ(still.Count("shell"), c.shells);
    ASSERT_EQ(still.Count("close"), 1);
    for (const StillMoments::Moment& m : still.moments) {
      SCOPED_TRACE(m.what);
      EXPECT_EQ(m.keptBack, "");
    }
    const StillMoments::Moment& close = still.moments.back();
    EXPECT_EQ(close.what, "close");
    EXPECT_THAT(close.lineHeld, testing::HasSubstr(c.lastShown));
  }
}

TEST(VisitScenario, ATimeGameLostToTheLastMinuteSettlesAndEndsTheVisit) {
  VisitFixture f;
  StackedDeck deck(*f.door, {HandOf(1, 1), HandOf(3, 3)});
  Caller caller(f);
  caller.Opening("t").Answer(kTimeBet, "30").Answer("=no? ", "");
  VisitOutcome outcome = f.Run();
  EXPECT_ENDED(outcome, caller);

  const std::string text = Plain(f.line.output);
  EXPECT_THAT(text, testing::HasSubstr("The winner this round is ... The Dealer!"));
  const std::string farewell = Farewell();
  EXPECT_EQ(f.line.output.substr(f.line.output.size() - farewell.size()), farewell);
  // The minutes went with the round; the time used up settles the game on its way out.
  EXPECT_THAT(f.files.Get(kLog),
              testing::HasSubstr("JOHN Smith played The Dealer for time and lost 31 minutes!"));
  EXPECT_TRUE(f.door->settled);
  EXPECT_EQ(f.DropFileWrites(), 1);
  // What is left may be below nothing; it goes back as it stands, in whole minutes.
  EXPECT_GT(Elapsed(f), 30);
  EXPECT_EQ(f.files.Get(VisitFixture::kDropFile), DropFileAfter(f, MinutesLeft(f, 0), 7 - 30));
}

// What every visit must leave, however it ended: the end through VisitEnded with exit code 0,
// and an error-log line exactly when a failure was reported (and the log could be written).
void ExpectOrderlyEnd(VisitFixture& f, const VisitOutcome& outcome, bool errorLogWritable = true) {
  EXPECT_TRUE(outcome.ended) << outcome.escaped;
  const std::string errors = f.files.Get(kErrorLog);
  if (f.door->failure.pending && errorLogWritable) {
    EXPECT_EQ(Count(errors, "\r\n"), 1u) << errors;
    EXPECT_EQ(errors.rfind("Zendaro error", 0), 0u) << errors;
  } else {
    EXPECT_FALSE(f.files.Has(kErrorLog)) << errors;
  }
}

// The player file holds whole records, each one this visit may have left: the new caller's
// enrolment or the settled game.
void ExpectWholeRecords(const VisitFixture& f) {
  const std::string players = f.files.Get(kPlayerFileName);
  EXPECT_TRUE(players.empty() || players == PlayerBytes("JOHN", "Smith", 100, "6", "y") ||
              players == PlayerBytes("JOHN", "Smith", 120, "6", "y"))
      << players.size();
  const std::string log = f.files.Get(kLog);
  EXPECT_TRUE(log.empty() ||
              log == LogEntry("14:31:26", "JOHN Smith played The Dealer for score and won $20."))
      << log;
}

// The Score visit with `line` (a fault wrapped around the caller's) as the caller's line: it
// must end in order whatever the line did. The door is left with its own opener and cards.
void RunScoreVisitOver(VisitFixture& f, Line& line) {
  LineOpener* const ownOpener = f.door->platform.lineOpener;
  CardSource* const ownCards = f.door->platform.cards;
  FakeLineOpener opener(line);
  f.door->platform.lineOpener = &opener;
  {
    ScoreVisit visit(f);
    ExpectOrderlyEnd(f, f.Run(2 * 3600));
  }
  f.door->platform.lineOpener = ownOpener;
  f.door->platform.cards = ownCards;
}

TEST(VisitFaults, EveryFileOperationOfAScoreVisitFailing) {
  for (bool forGood : {false, true}) {
    int n = 1;
    for (;; ++n) {
      SCOPED_TRACE("file operation " + std::to_string(n) + (forGood ? " on" : " once"));
      VisitFixture f;
      FaultyFiles faulty(f.files);
      faulty.failAt = n;
      faulty.forGood = forGood;
      f.door->platform.files = &faulty;
      ScoreVisit visit(f);
      VisitOutcome outcome = f.Run(2 * 3600);
      ExpectOrderlyEnd(f, outcome, !forGood);
      ExpectWholeRecords(f);
      const Session& s = f.door->session;
      const bool dropFileWriteFailed = forGood || faulty.failedPath == VisitFixture::kDropFile;
      if (s.DropFileRead && !dropFileWriteFailed) {
        EXPECT_EQ(f.DropFileWrites(), 1);
        ExpectDropFileBack(f, 1800, 7);
      }
      if (!s.DropFileRead) {
        EXPECT_EQ(f.files.Get(VisitFixture::kDropFile), f.dropAsWritten);
      }
      if (faulty.failures == 0) {
        EXPECT_EQ(visit.caller.Pending(), 0u);
        break;
      }
      // Nothing in this visit may swallow a file failure: each one is reported.
      EXPECT_TRUE(f.door->failure.pending);
      EXPECT_EQ(f.door->failure.code, 61);
      ASSERT_LT(n, 1000);
    }
    EXPECT_GT(n, 20);
  }
}

// Keeps where each write to the line ended (each flush of the door's gathered output), to
// fail or hang up at each of those points later.
class WriteBoundaries : public LineWrapper {
 public:
  explicit WriteBoundaries(FakeLine& inner) : LineWrapper(inner), inner_(inner) {}
  size_t Write(std::string_view b, int* e) override {
    size_t n = LineWrapper::Write(b, e);
    ends.push_back(inner_.output.size());
    return n;
  }
  std::vector<size_t> ends;

 private:
  FakeLine& inner_;
};

// Where each write of `ends` starts, and a point in its middle: a line that fails or a caller
// who hangs up there cuts one screen short.
std::vector<size_t> StartsAndMiddles(const std::vector<size_t>& ends) {
  std::vector<size_t> points;
  size_t start = 0;
  for (size_t end : ends) {
    points.push_back(start);
    if (end - start >= 2) points.push_back(start + (end - start) / 2);
    start = end;
  }
  return points;
}

// The Score visit run once without a fault, with where each of its writes to the line ended:
// the faulty runs are held against it.
struct CleanScoreVisit {
  CleanScoreVisit() { clean.door->platform.lineOpener = &opener; }
  VisitFixture clean;
  WriteBoundaries boundaries{clean.line};
  FakeLineOpener opener{boundaries};
  ScoreVisit visit{clean};
};

TEST(VisitFaults, EveryWriteToTheLineOfAScoreVisitFailingOnce) {
  // The visit as it goes without a fault, to hold the faulty runs against.
  CleanScoreVisit run;
  ASSERT_TRUE(run.clean.Run().ended);
  const VisitFixture& clean = run.clean;
  const std::vector<size_t>& ends = run.boundaries.ends;
  // Where the way out begins on the line: the write that carries the farewell.
  ASSERT_EQ(clean.line.output.substr(clean.line.output.size() - Farewell().size()), Farewell());
  const auto farewell = std::find_if(ends.begin(), ends.end(), [&](size_t end) {
    return end > clean.line.output.size() - Farewell().size();
  });
  ASSERT_NE(farewell, ends.end());
  const size_t leaveStart = farewell == ends.begin() ? 0 : *(farewell - 1);
  struct Case {
    int err;
    bool resumed;  // a passing fault of the line, retried
  } cases[] = {{EIO, true}, {ENXIO, false}};
  for (const Case& c : cases) {
    int n = 1;
    for (;; ++n) {
      SCOPED_TRACE("line write " + std::to_string(n) + " errno " + std::to_string(c.err));
      VisitFixture f;
      FaultyLine faulty(f.line);
      faulty.failAtWrite = n;
      faulty.failErrno = c.err;
      RunScoreVisitOver(f, faulty);
      ExpectWholeRecords(f);
      EXPECT_EQ(f.DropFileWrites(), 1);
      ExpectDropFileBack(f, 1800, 7);
      if (faulty.failures == 0) break;
      EXPECT_EQ(f.door->failure.pending, !c.resumed);
      if (c.resumed) {
        // Resumed where the write stopped: the caller saw every byte, and the visit went on.
        EXPECT_EQ(f.line.output, clean.line.output);
        EXPECT_EQ(f.files.Get(kPlayerFileName), clean.files.Get(kPlayerFileName));
        EXPECT_EQ(f.files.Get(kLog), clean.files.Get(kLog));
      } else {
        // The report, then the farewell, unless the failure cut the farewell itself short: a
        // step of the way out is never taken twice.
        const std::string text = Plain(f.line.output);
        const size_t report =
            text.find("Tell the SysOp: Zendaro error.\r\n\rNumber 68 occurred, line");
        EXPECT_NE(report, std::string::npos);
        EXPECT_LE(Count(text, "Have a good"), 1u);
        const size_t sentBefore = n >= 2 ? ends[n - 2] : 0;
        // The caller got what went before the failed flush, then the report, whose first line
        // is the text that flush was to show first.
        EXPECT_EQ(f.line.output.substr(0, sentBefore), clean.line.output.substr(0, sentBefore));
        const std::string after = Plain(f.line.output.substr(sentBefore));
        const size_t tell = after.find("\r\n\rTell the SysOp: Zendaro error.");
        ASSERT_NE(tell, std::string::npos);
        EXPECT_EQ(after.substr(0, tell),
                  Plain(clean.line.output.substr(sentBefore)).substr(0, tell));
        if (sentBefore < leaveStart) {
          const std::string whole = Farewell();
          EXPECT_EQ(f.line.output.substr(f.line.output.size() - whole.size()), whole);
        } else {
          EXPECT_EQ(text.substr(text.size() - 4), ".\r\n\r");
        }
      }
      ASSERT_LT(n, 5000);
    }
    // Every write of the clean visit was failed once, then a run went through.
    EXPECT_EQ(size_t(n), ends.size() + 1);
  }
  EXPECT_GT(ends.size(), 20u);
}

TEST(VisitFaults, TheLineDyingForGoodAtAnyWrite) {
  CleanScoreVisit run;
  ASSERT_TRUE(run.clean.Run().ended);
  const VisitFixture& clean = run.clean;
  for (size_t point : StartsAndMiddles(run.boundaries.ends)) {
    SCOPED_TRACE("line dead after " + std::to_string(point) + " bytes");
    VisitFixture f;
    FaultyLine faulty(f.line);
    faulty.failAfterBytes = static_cast<int64_t>(point);
    faulty.failCount = -1;
    RunScoreVisitOver(f, faulty);
    ExpectWholeRecords(f);
    EXPECT_TRUE(f.door->failure.pending);
    EXPECT_EQ(f.door->failure.code, 57);
    EXPECT_EQ(f.line.output, clean.line.output.substr(0, faulty.failAfterBytes));
    // The SysOp still sees the report.
    EXPECT_NE(RowWith(f.screen, "Tell the SysOp: Zendaro error."), 0);
    EXPECT_EQ(f.DropFileWrites(), 1);
    ExpectDropFileBack(f, 1800, 7);
    EXPECT_TRUE(f.line.closed);
  }
}

TEST(VisitFaults, TheCallerHangingUpAfterAnyWrite) {
  CleanScoreVisit run;
  ASSERT_TRUE(run.clean.Run().ended);
  const VisitFixture& clean = run.clean;
  const std::vector<size_t>& ends = run.boundaries.ends;
  ASSERT_GT(ends.size(), 20u);
  std::vector<size_t> points = StartsAndMiddles(ends);
  points.push_back(ends.back());
  for (size_t end : points) {
    SCOPED_TRACE("hung up after " + std::to_string(end) + " bytes");
    VisitFixture f;
    FaultyLine faulty(f.line);
    faulty.dropCarrierAfterBytes = static_cast<int64_t>(end);
    RunScoreVisitOver(f, faulty);
    EXPECT_FALSE(f.door->failure.pending);
    // Nothing more reached the caller, and the exit was the carrier-dropped one.
    EXPECT_EQ(f.line.output, clean.line.output.substr(0, end));
    EXPECT_NE(RowWith(f.screen, "Carrier dropped! Returning to Zen Board ..."), 0);
    EXPECT_GE(f.DropFileWrites(), 1);
    ExpectDropFileBack(f, 1800, 7);
    // A game under way was settled once, its record and its log entry telling the same.
    const std::string log = f.files.Get(kLog);
    const std::string players = f.files.Get(kPlayerFileName);
    if (f.door->session.Game.inProgress) {
      ASSERT_EQ(Count(log, "\r\nOn "), 1u);
      ASSERT_EQ(players.size(), size_t{kPlayerRecordSize});
      const PlayerRecord stored = DecodePlayer(players);
      const float change = stored.balance - 100;
      const std::string result = change > 0   ? "won $" + FormatNumberBare(change)
                                 : change < 0 ? "lost $" + FormatNumberBare(-change)
                                              : std::string("tied for $0");
      EXPECT_THAT(
          log, testing::HasSubstr("JOHN Smith played The Dealer for score and " + result + ".\r\n"))
          << log;
    } else {
      // Gone before the game began: at most the enrolment was written.
      EXPECT_EQ(log, "");
      EXPECT_TRUE(players.empty() || players == PlayerBytes("JOHN", "Smith", 100, "6", "y"));
    }
  }
}

TEST(VisitFaults, TheCallerHangingUpAfterAnyWriteOfATimeGame) {
  auto script = [](Caller& caller) {
    caller.Opening("t").Round("5", kTimeBet).Round("3", kTimeBet).Quit(kTimeBet);
  };
  VisitFixture clean;
  WriteBoundaries boundaries(clean.line);
  FakeLineOpener cleanOpener(boundaries);
  clean.door->platform.lineOpener = &cleanOpener;
  StackedDeck cleanDeck(*clean.door, WonThenLost());
  Caller cleanCaller(clean);
  script(cleanCaller);
  ASSERT_TRUE(clean.Run().ended);
  ASSERT_EQ(Count(clean.files.Get(kLog), "won 2 minutes!"), 1u);
  for (size_t k = 0; k < boundaries.ends.size(); ++k) {
    const size_t end = boundaries.ends[k];
    SCOPED_TRACE("hung up after " + std::to_string(end) + " bytes");
    VisitFixture f;
    FaultyLine faulty(f.line);
    faulty.dropCarrierAfterBytes = static_cast<int64_t>(end);
    FakeLineOpener opener(faulty);
    f.door->platform.lineOpener = &opener;
    StackedDeck deck(*f.door, WonThenLost());
    Caller caller(f);
    script(caller);
    VisitOutcome outcome = f.Run(2 * 3600);
    ExpectOrderlyEnd(f, outcome);
    EXPECT_FALSE(f.door->failure.pending);
    EXPECT_EQ(f.line.output, clean.line.output.substr(0, end));
    EXPECT_FALSE(f.files.Has(kPlayerFileName));
    // The minutes won or lost so far go back whatever the moment of the hang-up.
    const Opponent& dealer = f.door->session.Game.opponent;
    const int won = static_cast<int>(dealer.startBalance - dealer.balance);
    EXPECT_GE(f.DropFileWrites(), 1);
    ExpectDropFileBack(f, 1800 + 60 * won, static_cast<int16_t>(7 + won));
    const std::string log = f.files.Get(kLog);
    if (f.door->session.Game.inProgress) {
      EXPECT_EQ(Count(log, "\r\nOn "), 1u);
      EXPECT_THAT(log, testing::HasSubstr(" played The Dealer for time and "));
    } else {
      EXPECT_EQ(log, "");
    }
  }
}

TEST(VisitFaults, AKeyboardTimeOutInTheResultsListingWithFilesFailing) {
  const std::string pastGame =
      LogEntry("21:14:05", "BOB Jones played The Dealer for score and lost $40.");
  int n = 1;
  for (;; ++n) {
    SCOPED_TRACE("file operation " + std::to_string(n));
    VisitFixture f;
    f.files.Put(kLog, pastGame);
    FaultyFiles faulty(f.files);
    faulty.failAt = n;
    f.door->platform.files = &faulty;
    Caller caller(f);
    // Asks for all results, then never presses Enter after the listing.
    caller.Answer(kEnter, "").Answer(kEnter, "").Answer("=no? ", "").Answer("=yes? ", "");
    caller.Answer("=all? ", "");
    VisitOutcome outcome = f.Run(2 * 3600);
    ExpectOrderlyEnd(f, outcome);
    const std::string text = Plain(f.line.output);
    const size_t timeout = text.find("Keyboard timeout!");
    // The way out, once begun, is never left for the rest of the visit.
    if (timeout != std::string::npos) {
      EXPECT_EQ(text.find("Shuffling", timeout), std::string::npos);
      EXPECT_EQ(text.find("there isn't currently a log", timeout), std::string::npos);
    }
    EXPECT_EQ(f.files.Get(kLog), pastGame);
    EXPECT_FALSE(f.files.Has(kPlayerFileName));
    if (faulty.failures == 0) {
      EXPECT_THAT(text, testing::HasSubstr("On 06-01-1989 at 21:14:05 -"));
      EXPECT_NE(timeout, std::string::npos);
      break;
    }
    ASSERT_LT(n, 1000);
  }
  EXPECT_GT(n, 8);
}

// A returning caller on a networked board reads the instructions and the past results, then
// plays the stored player MARY ANN (record 1): wins $50, loses $30, quits, sees the rankings.
struct NetworkVisit {
  static inline const std::string kPastGame =
      LogEntry("21:14:05", "BOB Jones played The Dealer for score and lost $40.");
  static inline const std::string kBob = PlayerBytes("BOB", "Jones", 40, "0", "n");

  explicit NetworkVisit(VisitFixture& f) : deck(*f.door, WonThenLost()), caller(f) {
    f.door->platform.args = {VisitFixture::kDropFile, "/N"};
    f.files.Put(kPlayerFileName, PlayerBytes("MARY ANN", "Van dyke", 300, "5", "y") +
                                     PlayerBytes("JOHN", "Smith", 200, "7", "y") + kBob);
    f.files.Put(kLog, kPastGame);
    caller.Answer(kEnter, "").Answer(kEnter, "").Answer("=no? ", "y").Answer(kEnter, "");
    caller.Answer("=yes? ", "").Answer("=all? ", "").Answer(kEnter, "");
    caller.Answer("=S(core)? ", "").Answer("=0? ", "1").Round("50").Round("30").Quit();
    caller.Rankings();
  }
  StackedDeck deck;
  Caller caller;
};

TEST(VisitFaults, EveryFileOperationOfANetworkedGameAgainstAStoredPlayer) {
  VisitFixture clean;
  NetworkVisit cleanVisit(clean);
  VisitOutcome cleanOutcome = clean.Run();
  EXPECT_ENDED(cleanOutcome, cleanVisit.caller);
  const std::string finalRecords = clean.files.Get(kPlayerFileName);
  ASSERT_EQ(finalRecords, PlayerBytes("MARY ANN", "Van dyke", 280, "5", "y") +
                              PlayerBytes("JOHN", "Smith", 220, "7", "y") + NetworkVisit::kBob);
  ASSERT_EQ(Count(Plain(clean.line.output), "How to play.\r\n\rBet, draw, win.\r\n\r"), 1u);
  ASSERT_EQ(Count(Plain(clean.line.output), "BOB Jones played The Dealer"), 1u);
  // Each of the two records once, besides the settlement's turn and its journal.
  std::vector<std::string> locks;
  for (const std::string& e : clean.files.log)
    if (e.rfind("lock ", 0) == 0)
      locks.push_back(e.find(kJournalPrefix) == std::string::npos ? e.substr(0, e.find(' ', 5))
                                                                  : "lock journal");
  EXPECT_EQ(locks, (std::vector<std::string>{"lock ZENUSERS", "lock ZENUSERS", "lock ZENUSERS",
                                             "lock journal"}));
  EXPECT_EQ(clean.files.lockCalls, 4);

  int n = 1;
  int swallowed = 0;
  for (;; ++n) {
    SCOPED_TRACE("file operation " + std::to_string(n));
    VisitFixture f;
    NetworkVisit visit(f);
    const std::string records = f.files.Get(kPlayerFileName);
    FaultyFiles faulty(f.files);
    faulty.failAt = n;
    f.door->platform.files = &faulty;
    VisitOutcome outcome = f.Run(2 * 3600);
    ExpectOrderlyEnd(f, outcome);
    // Each record is as it was or as the game left it; no lock outlives the visit.
    const std::string players = f.files.Get(kPlayerFileName);
    ASSERT_EQ(players.size(), records.size());
    for (size_t r = 0; r < records.size(); r += kPlayerRecordSize) {
      const std::string now = players.substr(r, kPlayerRecordSize);
      EXPECT_TRUE(now == records.substr(r, kPlayerRecordSize) ||
                  now == finalRecords.substr(r, kPlayerRecordSize))
          << "record " << r / kPlayerRecordSize + 1;
    }
    EXPECT_TRUE(f.files.Data(kPlayerFileName).locks.empty());
    const std::string log = f.files.Get(kLog);
    EXPECT_TRUE(log == NetworkVisit::kPastGame || log == clean.files.Get(kLog)) << log;
    if (f.door->session.DropFileRead && faulty.failedPath != VisitFixture::kDropFile) {
      EXPECT_EQ(f.DropFileWrites(), 1);
      ExpectDropFileBack(f, 1800, 7);
    }
    if (faulty.failures == 0) break;
    if (!f.door->failure.pending) {
      // Only the listing may take a failure on itself; the visit then goes on as ever.
      ++swallowed;
      EXPECT_EQ(faulty.failedPath, kLog);
      EXPECT_THAT(Plain(f.line.output),
                  testing::HasSubstr("I'm sorry, there isn't currently a log of games"));
      EXPECT_EQ(players, finalRecords);
      EXPECT_EQ(visit.caller.Pending(), 0u);
    }
    ASSERT_LT(n, 1000);
  }
  EXPECT_GT(swallowed, 0);
  EXPECT_GT(n, 30);
}

// A settled game's record and log entry tell the same outcome (the caller began with $100).
void ExpectRecordMatchesLog(const VisitFixture& f) {
  const std::string log = f.files.Get(kLog);
  ASSERT_EQ(Count(log, "\r\nOn "), 1u);
  const std::string players = f.files.Get(kPlayerFileName);
  ASSERT_EQ(players.size(), size_t{kPlayerRecordSize});
  const float change = DecodePlayer(players).balance - 100;
  const std::string result = change > 0   ? "won $" + FormatNumberBare(change)
                             : change < 0 ? "lost $" + FormatNumberBare(-change)
                                          : std::string("tied for $0");
  EXPECT_THAT(log,
              testing::HasSubstr("JOHN Smith played The Dealer for score and " + result + ".\r\n"))
      << log;
}

TEST(VisitFaults, TheSysOpSendingTheCallerBackAfterAnyWrite) {
  CleanScoreVisit run;
  ASSERT_TRUE(run.clean.Run().ended);
  const VisitFixture& clean = run.clean;
  const std::vector<size_t>& ends = run.boundaries.ends;
  const std::string returned = "The SysOp has returned you back to Zen Board ...\r\n\r";
  for (size_t k = 0; k < ends.size(); ++k) {
    const size_t end = ends[k];
    SCOPED_TRACE("F7 after " + std::to_string(end) + " bytes");
    VisitFixture f;
    bool pressed = false;
    f.keyboard.onIdle = [&] {
      if (pressed || f.line.output.size() < end) return;
      pressed = true;
      f.keyboard.Press(ExtendedKey(kScanF7));
    };
    ScoreVisit visit(f);
    VisitOutcome outcome = f.Run(2 * 3600);
    ExpectOrderlyEnd(f, outcome);
    EXPECT_FALSE(f.door->failure.pending);
    EXPECT_EQ(f.line.output.substr(0, end), clean.line.output.substr(0, end));
    EXPECT_EQ(f.DropFileWrites(), 1);
    ExpectDropFileBack(f, 1800, 7);
    if (!f.door->leaving.sysOpReturned) {
      // Too late: the visit had nothing left to do on the line.
      EXPECT_EQ(f.line.output, clean.line.output);
      continue;
    }
    const std::string text = Plain(f.line.output);
    const std::string before = Plain(clean.line.output.substr(0, end));
    const size_t message = text.find(returned, before.size());
    ASSERT_NE(message, std::string::npos);
    EXPECT_EQ(text.size(), message + returned.size());  // nothing after it, no farewell
    EXPECT_EQ(Count(text, "Have a good"), Count(before, "Have a good"));
    if (f.door->session.Game.inProgress) {
      ExpectRecordMatchesLog(f);
    } else {
      EXPECT_EQ(f.files.Get(kLog), "");
    }
  }
}

TEST(VisitScenario, ALocalVisitIsPlayedOnTheKeyboardAlone) {
  VisitFixture f;
  f.drop.Connect("Local");
  StackedDeck deck(*f.door, WonThenLost());
  // Every answer typed ahead: each prompt takes one line.
  for (const char* answer :
       {"", "", "", "n", "s", "", "6", "", "", "50", "", "", "30", "", "", "", "y", "", ""})
    f.keyboard.PressText(std::string(answer) + "\r");
  VisitOutcome outcome = f.Run();
  EXPECT_TRUE(outcome.ended) << outcome.escaped;
  EXPECT_TRUE(f.keyboard.keys.empty());
  EXPECT_EQ(f.line.touches, 0);
  EXPECT_TRUE(f.opener.opened.empty());
  EXPECT_EQ(f.screen.RowText(9), std::string(12, ' ') +
                                     "Have a good afternoon, JOHN. Returning to Zen Board ..." +
                                     std::string(13, ' '));
  EXPECT_EQ(f.screen.RowText(25).substr(0, 58),
            "                   14:25  14:30 - JOHN Smith - Baud: Local");
  EXPECT_EQ(f.files.Get(kPlayerFileName), PlayerBytes("JOHN", "Smith", 120, "6", "y"));
  EXPECT_EQ(f.files.Get(kLog),
            LogEntry("14:30:01", "JOHN Smith played The Dealer for score and won $20."));
  EXPECT_EQ(f.DropFileWrites(), 1);
  SampleDropFile expected;
  expected.bytes = f.dropAsWritten;
  EXPECT_EQ(f.files.Get(VisitFixture::kDropFile), expected.Minutes(30).bytes);
}

}  // namespace
}  // namespace zendaro::test
