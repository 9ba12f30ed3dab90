// Randomised whole visits: whatever the caller sends, whatever the SysOp presses and whatever
// files were left in the door directory, a visit ends by VisitEnded, never crashes or hangs,
// and leaves the player file and the drop file whole. Every run has a fixed seed, so a failure
// names the case that shows it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "game/visit_records.h"
#include "support/console_test_helpers.h"
#include "support/visit_harness.h"

namespace zendaro::test {
namespace {

const char* const kErrorLog = "DoorErro.rs!";

// Answers the door could be waiting for, in any order.
const char* const kAnswers[] = {"",  "",   "",   "y", "n",  "s",   "t", "q", "6", "1",
                                "9", "50", "10", "0", "-5", "1e9", "y", "",  "s"};

class Chaos {
 public:
  explicit Chaos(uint32_t seed) : rng(seed) {}
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  bool Chance(int percent) { return Below(100) < percent; }
  std::string Bytes(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>(Below(256));
    return s;
  }
  std::string Printable(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>(32 + Below(95));
    return s;
  }
  std::string Answer() { return std::string(kAnswers[Below(std::size(kAnswers))]) + "\r"; }
  // Something a caller's terminal or line noise could send.
  std::string Junk() {
    switch (Below(8)) {
      case 0:
        return Bytes(1 + Below(40));
      case 1:
        return Printable(1000 + Below(2000));  // a long run with no CR
      case 2:
        return std::string(1 + Below(200), Chance(50) ? '\b' : '\x7f');
      case 3: {
        static const char* const kEsc[] = {"\x1b",
                                           "\x1b[A",
                                           "\x1b[2J",
                                           "\x1b[0;1;5m",
                                           "\x1bO",
                                           "\x1b[6n",
                                           "\x1b[99999999999;1H",
                                           "\x1b\x1b\x1b["};
        return kEsc[Below(std::size(kEsc))];
      }
      case 4:
        return std::string(1 + Below(60), '\r');
      case 5:
        return Printable(1000 + Below(500)) + "\r";
      case 6:
        return std::string(1, '\0') + static_cast<char>(Below(256));
      default:
        return Bytes(1 + Below(5)) + "\r";
    }
  }
  std::mt19937 rng;
};

// Bytes outside the fields the door owns (display flag, first name, credit minutes and
// minutes left) must go back to the BBS as it wrote them.
// `flags`: the printer and page-bell flags may have been toggled by the SysOp too.
void ExpectDropFileWrittenBack(const VisitFixture& f, bool flags = false) {
  const std::string back = f.files.Get(VisitFixture::kDropFile);
  ASSERT_EQ(back.size(), f.dropAsWritten.size());
  ASSERT_GE(back.size(), 128u);
  for (size_t i = 0; i < back.size(); ++i) {
    const bool owned = i < (flags ? 6u : 2u) || (i >= 25 && i < 40) || (i >= 78 && i < 80) ||
                       (i == 109 || i == 110);
    if (!owned) {
      ASSERT_EQ(back[i], f.dropAsWritten[i]) << "byte " << i;
    }
  }
}

void ExpectWholeRecords(const VisitFixture& f) {
  EXPECT_EQ(f.files.Get(kPlayerFileName).size() % kPlayerRecordSize, 0u);
}

// The caller: after each of the door's looks at an empty line, maybe thinks for a while, then
// types an answer or junk; after `budget` sends goes quiet (the keyboard time-out ends it),
// or hangs up.
void LetLoose(VisitFixture& f, Chaos& chaos, int budget, bool hangUpAtEnd) {
  auto sent = std::make_shared<int>(0);
  f.line.onIdle = [&f, &chaos, budget, hangUpAtEnd, sent] {
    if (*sent >= budget) {
      if (hangUpAtEnd) f.line.carrier = false;
      return;
    }
    if (chaos.Chance(30)) return;  // let the clock run a little
    ++*sent;
    f.clock.Advance(chaos.Below(20));
    f.line.Type(chaos.Chance(55) ? chaos.Answer() : chaos.Junk());
  };
}

// A caller who answers what the door asks, with a random choice of the sensible answers (and
// now and then junk): the visit goes deep into the game. Goes quiet after `budget` answers.
void PlayAlong(VisitFixture& f, Chaos& chaos, int budget, int players) {
  auto state = std::make_shared<std::pair<int, size_t>>(0, 0);  // answers sent, output seen
  f.line.onIdle = [&f, &chaos, budget, players, state] {
    if (state->first >= budget) return;
    const std::string fresh = f.line.output.substr(state->second);
    auto asks = [&](const char* prompt) { return fresh.find(prompt) != std::string::npos; };
    static const char* const kBets[] = {"1", "50", "100",      "1e38", "3e38", "-1",
                                        "0", ".5", "99999999", "nan",  "inf",  "1e39"};
    std::string reply;
    if (chaos.Chance(10)) {
      f.line.Type(chaos.Junk());
    } else if (asks("=S(core)? ")) {
      reply = chaos.Chance(90) ? "s" : "t";
    } else if (asks("=quit? ")) {
      reply = chaos.Chance(90) ? kBets[chaos.Below(std::size(kBets))] : "";
    } else if (asks("=0? ")) {
      reply = std::to_string(chaos.Below(players + 2));
    } else if (asks("=9? ")) {
      reply = std::to_string(chaos.Below(11));
    } else if (asks("=no? ")) {
      reply = chaos.Chance(20) ? "y" : "";
    } else if (asks("=yes? ")) {
      reply = chaos.Chance(50) ? "y" : "n";
    } else if (fresh.empty()) {
      return;
    }
    ++state->first;
    state->second = f.line.output.size();
    f.clock.Advance(chaos.Below(10));
    f.line.Type(reply + "\r");
  };
}

TEST(Robustness, AnyBytesFromTheCaller) {
  for (uint32_t seed = 1; seed <= 250; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    VisitFixture f;
    Chaos chaos(seed);
    if (chaos.Chance(30)) {
      // A stored player (sometimes not playable) for the caller to find.
      f.files.Put(kPlayerFileName,
                  EncodePlayer({"JOHN", "Smith", 200, "6", chaos.Chance(50) ? "y" : "n"}) +
                      EncodePlayer({"ANN", "Other", 400, "5", "y"}));
    }
    LetLoose(f, chaos, 20 + chaos.Below(120), chaos.Chance(20));
    VisitOutcome outcome = f.Run();
    ASSERT_TRUE(outcome.ended) << outcome.escaped;
    EXPECT_FALSE(f.files.Has(kErrorLog)) << f.files.Get(kErrorLog);
    ExpectWholeRecords(f);
    EXPECT_EQ(f.DropFileWrites(), 1);
    ExpectDropFileWrittenBack(f);
  }
}

// Balances a damaged or hand-edited player file can hold.
float OddBalance(Chaos& chaos) {
  static const float kOdd[] = {std::numeric_limits<float>::quiet_NaN(),
                               -std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(),
                               1e38f,
                               -1e38f,
                               std::numeric_limits<float>::max(),
                               std::numeric_limits<float>::lowest(),
                               std::numeric_limits<float>::denorm_min(),
                               1e-30f,
                               -0.0f,
                               0,
                               -250,
                               16777217.0f,
                               123456789.0f,
                               0.5f,
                               100};
  if (chaos.Chance(20)) return std::bit_cast<float>(static_cast<uint32_t>(chaos.rng()));
  return kOdd[chaos.Below(std::size(kOdd))];
}

std::string OddName(Chaos& chaos) {
  switch (chaos.Below(4)) {
    case 0:
      return chaos.Bytes(15);
    case 1:
      return "[2J[1;1H" + chaos.Bytes(4);
    case 2:
      return std::string(15, ' ');
    default:
      return chaos.Printable(1 + chaos.Below(15));
  }
}

std::string OddPlayerFile(Chaos& chaos) {
  std::string out;
  const int records = chaos.Below(25);
  const int caller = chaos.Chance(60) ? chaos.Below(records + 1) : -1;
  for (int n = 0; n < records; ++n) {
    PlayerRecord r;
    r.firstName = n == caller ? "JOHN" : OddName(chaos);
    r.lastName = n == caller ? "Smith" : OddName(chaos);
    r.balance = OddBalance(chaos);
    r.stopTotal = std::string(1, chaos.Chance(50) ? static_cast<char>('0' + chaos.Below(10))
                                                  : static_cast<char>(chaos.Below(256)));
    r.playsOthers = std::string(
        1, chaos.Chance(50) ? "yYnN"[chaos.Below(4)] : static_cast<char>(chaos.Below(256)));
    out += EncodePlayer(r);
  }
  if (chaos.Chance(25)) out += chaos.Bytes(1 + chaos.Below(35));  // a torn last record
  if (chaos.Chance(10)) out = chaos.Bytes(chaos.Below(400));
  return out;
}

// Text files as a SysOp's editor (or a disk fault) might leave them.
std::string OddText(Chaos& chaos) {
  switch (chaos.Below(7)) {
    case 0:
      return chaos.Bytes(chaos.Below(3000));
    case 1:
      return chaos.Printable(500 + chaos.Below(5000));  // no line end at all
    case 2: {
      std::string s;
      for (int i = chaos.Below(40); i > 0; --i) s += chaos.Printable(chaos.Below(90)) + "\r";
      return s;
    }
    case 3:
      return chaos.Printable(20000) + "\r\n";
    case 4: {
      std::string s;
      for (int i = chaos.Below(60); i > 0; --i)
        s += std::string(chaos.Below(30), ':') + chaos.Printable(chaos.Below(20)) + ":" +
             (chaos.Chance(50) ? "\r\n" : "\n");
      return s;
    }
    case 5: {
      // Something like log entries, damaged here and there.
      std::string s;
      for (int i = chaos.Below(30); i > 0; --i) {
        s += "\r\nOn " + std::to_string(chaos.Below(13)) + "-" + std::to_string(chaos.Below(32)) +
             "-19" + std::to_string(chaos.Below(100)) + " at " + chaos.Printable(8) + " -\r\n";
        s += chaos.Chance(70) ? "JOHN Smith played The Dealer for score and won $20.\r\n"
                              : chaos.Bytes(chaos.Below(100));
      }
      return s;
    }
    default:
      return "";
  }
}

std::string OddSettings(Chaos& chaos) {
  static const char* const kKeys[] = {
      "BbsName", "SysOpFirstName", "SysOpLastName", "Shell", "bbsname", "", "=", "Nonsense"};
  std::string s;
  for (int i = chaos.Below(12); i > 0; --i) {
    s += std::string(chaos.Below(3), ' ') + kKeys[chaos.Below(std::size(kKeys))];
    s += chaos.Chance(80) ? " = " : "";
    s += chaos.Chance(50) ? chaos.Printable(chaos.Below(200)) : chaos.Bytes(chaos.Below(200));
    s += chaos.Chance(80) ? "\r\n" : "\r";
  }
  return chaos.Chance(20) ? OddText(chaos) : s;
}

// The three configuration lines, or fewer, or damaged.
std::string OddConfiguration(Chaos& chaos, int* lines) {
  *lines = 3 + chaos.Below(3);
  if (chaos.Chance(30)) *lines = chaos.Below(3);
  std::string s;
  for (int i = 0; i < *lines; ++i) {
    if (i == 0 && chaos.Chance(50)) {
      s += chaos.Chance(50) ? "BLT TOP" : "none";
    } else if (chaos.Chance(50)) {
      s += std::string(1, "YNyn"[chaos.Below(4)]);
    } else {
      s += chaos.Chance(50) ? chaos.Printable(chaos.Below(300)) : chaos.Bytes(chaos.Below(30));
    }
    s += "\r\n";
  }
  return s;
}

// A drop file: the sample with odd numbers in its integer fields, torn, longer, or noise.
std::string OddDropFile(Chaos& chaos, const std::string& sample) {
  static const int16_t kEdges[] = {-32768, -32767, -1, 0, 1, 546, 32766, 32767};
  SampleDropFile drop;
  drop.bytes = sample;
  auto edge = [&] {
    return chaos.Chance(70) ? kEdges[chaos.Below(std::size(kEdges))]
                            : static_cast<int16_t>(chaos.rng());
  };
  if (chaos.Chance(60)) drop.Minutes(edge());
  if (chaos.Chance(60)) drop.Credit(edge());
  if (chaos.Chance(20)) drop.Set(chaos.Below(128), chaos.Bytes(1 + chaos.Below(8)));
  if (chaos.Chance(15)) drop.Connect(chaos.Printable(5));
  if (chaos.Chance(15)) drop.Set(56, chaos.Bytes(5));  // the logon time
  if (chaos.Chance(10)) drop.bytes = chaos.Bytes(128);
  if (chaos.Chance(20)) drop.bytes += chaos.Bytes(1 + chaos.Below(300));
  if (chaos.Chance(15)) drop.bytes.resize(chaos.Below(128));
  drop.bytes.resize(std::min<size_t>(drop.bytes.size(), 128 + 300));
  return drop.bytes;
}

TEST(Robustness, AnyFilesLeftInTheDoorDirectory) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    VisitFixture f;
    Chaos chaos(seed * 7919);
    int configLines = 3;
    const int which = seed % 6;
    std::string players;
    switch (which) {
      case 0:
        f.files.Put("ZENDARO", OddConfiguration(chaos, &configLines));
        break;
      case 1:
        f.files.Put("ZENDARO.INI", OddSettings(chaos));
        break;
      case 2:
        f.drop.bytes = OddDropFile(chaos, f.drop.bytes);
        break;
      case 3:
        players = OddPlayerFile(chaos);
        f.files.Put(kPlayerFileName, players);
        break;
      case 4:
        f.files.Put("ZENDARO.LOG", OddText(chaos));
        break;
      default:
        f.files.Put("ZENDARO.INS", OddText(chaos));
        break;
    }
    if (chaos.Chance(20)) f.drop.Connect("Local");
    LetLoose(f, chaos, 20 + chaos.Below(80), chaos.Chance(15));
    VisitOutcome outcome = f.Run();
    ASSERT_TRUE(outcome.ended) << outcome.escaped;
    const std::string errors = f.files.Get(kErrorLog);
    // The BBS takes the caller back whatever happened; a failure is told in the error log.
    EXPECT_EQ(f.door->failure.pending, !errors.empty()) << errors;
    if (which == 0 && configLines < 3) {
      EXPECT_THAT(errors, testing::HasSubstr(" error 62 ")) << errors;
    }
    if (f.dropAsWritten.size() < 128) {
      EXPECT_THAT(errors, testing::HasSubstr(" error 62 on line 10040 ")) << errors;
      EXPECT_EQ(f.DropFileWrites(), 0);
      EXPECT_EQ(f.files.Get(VisitFixture::kDropFile), f.dropAsWritten);
    } else if (f.door->session.DropFileRead && f.DropFileWrites() > 0) {
      ExpectDropFileWrittenBack(f);
    }
    const std::string after = f.files.Get(kPlayerFileName);
    if (players.size() % kPlayerRecordSize == 0) {
      ExpectWholeRecords(f);
    }
    // No stored record is lost.
    EXPECT_GE(after.size(), players.size() / kPlayerRecordSize * kPlayerRecordSize);
  }
}

TEST(Robustness, OddBalancesInPlay) {
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    VisitFixture f;
    Chaos chaos(seed * 104729);
    std::string players;
    const int count = 1 + chaos.Below(8);
    const int caller = chaos.Below(count + 1);
    for (int n = 0; n < count; ++n) {
      const bool isCaller = n == caller;
      players += EncodePlayer(
          {isCaller ? "JOHN" : OddName(chaos), isCaller ? "Smith" : "Other", OddBalance(chaos),
           std::string(1, "0123456789x\xff"[chaos.Below(12)]), chaos.Chance(80) ? "y" : "n"});
    }
    f.files.Put(kPlayerFileName, players);
    if (chaos.Chance(20)) f.drop.Connect("Local");
    PlayAlong(f, chaos, 20 + chaos.Below(60), count);
    VisitOutcome outcome = f.Run();
    ASSERT_TRUE(outcome.ended) << outcome.escaped;
    EXPECT_FALSE(f.door->failure.pending) << f.files.Get(kErrorLog);
    ExpectWholeRecords(f);
    EXPECT_GE(f.files.Get(kPlayerFileName).size(), players.size());
    EXPECT_EQ(f.DropFileWrites(), 1);
    ExpectDropFileWrittenBack(f);
    // Every settled game tells its outcome, and a damaged balance shows as no money.
    const std::string log = f.files.Get("ZENDARO.LOG");
    EXPECT_THAT(log, testing::Not(testing::HasSubstr("and  $"))) << log;
    EXPECT_THAT(f.line.output, testing::Not(testing::HasSubstr("NaN")));
  }
}

// Keys at the SysOp's keyboard: every trapped key, other extended keys, any byte, and what
// would answer the door's questions in a local visit.
std::string AnyKey(Chaos& chaos) {
  switch (chaos.Below(5)) {
    case 0:
    case 1: {
      const int trap = chaos.Below(11);
      return ExtendedKey(trap == 10 ? static_cast<unsigned char>(kScanAlt1)
                                    : static_cast<unsigned char>(kScanF1 + trap));
    }
    case 2:
      return ExtendedKey(static_cast<unsigned char>(chaos.Below(256)));
    case 3:
      return std::string(1, static_cast<char>(chaos.Below(256)));
    default: {
      static const char* const kKeys[] = {"\r", "\r", "s", "y", "n", "5", "0", "\x1b", "\b"};
      return kKeys[chaos.Below(std::size(kKeys))];
    }
  }
}

size_t SettledGames(const VisitFixture& f) {
  return Count(f.files.Get("ZENDARO.LOG"), "\r\nOn ");
}

TEST(Robustness, AnyKeysAtTheSysOpsKeyboard) {
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    VisitFixture f;
    Chaos chaos(seed * 15485863);
    const bool local = chaos.Chance(40);
    if (local) f.drop.Connect("Local");
    if (chaos.Chance(50)) {
      f.files.Put(kPlayerFileName, EncodePlayer({"JOHN", "Smith", 200, "6", "y"}) +
                                       EncodePlayer({"ANN", "Other", 400, "5", "y"}));
    }
    PlayAlong(f, chaos, 20 + chaos.Below(60), 2);
    f.shell.secondsPerRun = chaos.Below(600);
    auto pressed = std::make_shared<int>(0);
    const int budget = 10 + chaos.Below(80);
    auto toggle = std::make_shared<bool>(false);
    f.keyboard.onIdle = [&f, &chaos, pressed, budget, toggle] {
      // A chat lasts until the SysOp ends it: done with the keys, he does.
      // (Every other look, so that the door finds the keyboard empty in between.)
      *toggle = !*toggle;
      if (*pressed >= budget && f.door->console.ChatActive && *toggle) f.keyboard.Press("\x1b");
      if (*pressed >= budget || chaos.Chance(40)) return;
      ++*pressed;
      f.clock.Advance(chaos.Below(5));
      f.keyboard.Press(AnyKey(chaos));
    };
    VisitOutcome outcome = f.Run();
    ASSERT_TRUE(outcome.ended) << outcome.escaped;
    EXPECT_FALSE(f.door->failure.pending) << f.files.Get(kErrorLog);
    ExpectWholeRecords(f);
    EXPECT_EQ(f.DropFileWrites(), 1);
    ExpectDropFileWrittenBack(f, true);
    EXPECT_LE(SettledGames(f), 1u);
  }
}

TEST(Robustness, TheSysOpSendsTheCallerBackAtAnyMoment) {
  int returnedMidGame = 0;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    VisitFixture f;
    Chaos chaos(seed * 32452843);
    const bool local = chaos.Chance(40);
    if (local) f.drop.Connect("Local");
    const std::string players = EncodePlayer({"JOHN", "Smith", 200, "6", "y"}) +
                                EncodePlayer({"ANN", "Other", 400, "5", "y"});
    if (chaos.Chance(50)) f.files.Put(kPlayerFileName, players);
    PlayAlong(f, chaos, 20 + chaos.Below(60), 2);
    auto looks = std::make_shared<int>(0);
    const int when = chaos.Below(400);
    f.keyboard.onIdle = [&f, &chaos, looks, when, local] {
      ++*looks;
      if (*looks == when) {
        f.keyboard.Press(ExtendedKey(kScanF7));
      } else if (local && *looks < when && chaos.Chance(30)) {
        f.keyboard.Press(AnyKey(chaos) == "\r" ? "\r" : "s");
      }
    };
    VisitOutcome outcome = f.Run();
    ASSERT_TRUE(outcome.ended) << outcome.escaped;
    EXPECT_FALSE(f.door->failure.pending) << f.files.Get(kErrorLog);
    EXPECT_EQ(f.DropFileWrites(), 1);
    ExpectDropFileWrittenBack(f);
    ExpectWholeRecords(f);
    EXPECT_LE(SettledGames(f), 1u);
    if (f.door->leaving.sysOpReturned && f.door->session.Game.inProgress) {
      // A game under way when the SysOp took the caller back is settled, once.
      EXPECT_EQ(SettledGames(f), 1u);
      ++returnedMidGame;
    }
  }
  // The key came in the middle of a game often enough to show something.
  EXPECT_GT(returnedMidGame, 20) << returnedMidGame;
}

}  // namespace
}  // namespace zendaro::test
