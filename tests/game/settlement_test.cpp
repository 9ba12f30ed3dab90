/*
 * Drives SettleGame over a fixture's files and checks what a finished game leaves behind,
 * comparing the player file and the game log whole so that a stray byte in a neighbouring record
 * also fails. A typical test stores encoded player records, fills the session's Game with start
 * and end balances through one of the two helpers, settles, and reads both files back. Record
 * numbers count from 1 in the order the records are concatenated, so they must agree with what was
 * stored. Later tests watch the order of file operations, inject failures and locks, and finally
 * play a whole visit from the caller's lookup to the bulletin.
 */
#include "game/settlement.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "console/output.h"
#include "game/betting.h"
#include "game/opponents.h"
#include "game/rankings.h"
#include "game/visit_records.h"
#include "records/game_log.h"
#include "support/door_fixture.h"
#include "support/game_test_support.h"
#include "support/other_node.h"

namespace zendaro {
namespace {

using test::DoorFixture;
using test::FaultyFiles;
using test::HandOf;
using test::Plain;
using test::ScriptedCaller;
using test::StackedDeck;

// The defaults "5" and "y" are the settings DealerScoreGame gives the caller, so a record built
// with them changes only in its balance. StoredOpponentGame sets a stop total of "3" instead,
// which the expected caller record must then name.
PlayerRecord Player(const std::string& first, const std::string& last, float balance,
                    const std::string& stop = "5", const std::string& plays = "y") {
  return PlayerRecord{first, last, balance, stop, plays};
}

// The fixture's clock stands at 14:30:00 on 06-01-1989.
std::string Entry(const std::string& resultLine) {
  // The entry opens with an empty line, so appended entries stay apart. Its frame takes 31 bytes
  // before the result and 2 after it, which the append size in the journal test depends on.
  return "\r\nOn 06-01-1989 at 14:30:00 -\r\n" + resultLine + "\r\n";
}

// Sets up a finished score game against the house. `end` is the balance at the table with the loan
// still in it: start 0, loan 100 and end 40 give a stake of 100, and a Dealer who went from 1000
// to 1060.
void DealerScoreGame(Door& door, int record, float start, float loan, float end) {
  Session& s = door.session;
  s.StakeMode = StakeMode::kScore;
  Game& g = s.Game;
  g.callerStartBalance = start;
  g.loan = loan;
  g.callerRecordNumber = record;
  g.callerStopTotal = "5";
  g.callerPlaysOthers = "y";
  g.inProgress = true;
  // The Dealer holds ten times the caller's stake (after the loan); balances move together.
  const float stake = start <= 0 ? loan : start;
  // The fields are positional, and the current balance comes before the starting one. The closing
  // 0 is the record number: the Dealer has no record in the player file.
  g.opponent = Opponent{"The Dealer", "him", "", 10 * stake, 10 * stake, 9, "", 0};
  g.callerBalance = end;
  g.opponent.balance = 10 * stake - (end - stake);
}

// Sets up a finished score game against a player who has a record. Unlike in DealerScoreGame, the
// two balances are given separately, so a test must itself keep the caller's gain equal to the
// opponent's loss.
void StoredOpponentGame(Door& door, int callerRecord, float callerStart, float callerEnd,
                        int opponentRecord, float opponentStart, float opponentEnd,
                        float stopTotal) {
  Session& s = door.session;
  s.StakeMode = StakeMode::kScore;
  Game& g = s.Game;
  g.callerStartBalance = callerStart;
  g.callerBalance = callerEnd;
  g.loan = 0;
  g.callerRecordNumber = callerRecord;
  // Differs from the "5" in the stored caller record, so the tests see that settling writes the
  // caller's settings as well as the balance.
  g.callerStopTotal = "3";
  g.callerPlaysOthers = "y";
  g.inProgress = true;
  // The opponent is named twice: the log shows the joined form without inner spaces, while the
  // record gets the two 15-character fields back with their spaces. Building the record from the
  // first form would rename the player.
  g.opponent = Opponent{"MARYANN Vandyke",
                        "MARY ANN       ",
                        "Van dyke       ",
                        opponentEnd,
                        opponentStart,
                        stopTotal,
                        "y",
                        opponentRecord};
}

// Starting at 0 with a loan of 100, an end of 40 is stored as 40 - 100 = -60 and an end of 150 as
// 50. The caller is record 2, so a write at the wrong offset would damage the first record.
TEST(Settlement, LoanIsTakenBackBeforeTheRecordAndTheLog) {
  struct Case {
    float end;
    float stored;
    const char* result;
  } cases[] = {
      {40, -60, "lost $60."},
      {150, 50, "won $50."},
  };
  for (const auto& c : cases) {
    DoorFixture f;
    const std::string other = EncodePlayer(Player("ANNE", "Other", 300, "4", "n"));
    f.files.Put(kPlayerFileName, other + EncodePlayer(Player("JOHN", "Smith", 0)));
    DealerScoreGame(*f.door, 2, 0, 100, c.end);
    SettleGame(*f.door);
    EXPECT_EQ(f.files.Get(kPlayerFileName), other + EncodePlayer(Player("JOHN", "Smith", c.stored)))
        << c.end;
    // The session must hold the balance without the loan too, not just the file, because code that
    // runs after the settlement may read it.
    EXPECT_EQ(f.door->session.Game.callerBalance, c.stored);
    EXPECT_EQ(f.files.Get(kGameLogName),
              Entry(std::string("JOHN Smith played The Dealer for score and ") + c.result));
  }
}

// Near 1e38 neighbouring floats lie far more than 2 apart, so -1e38 - 2 is still -1e38 and the
// record can't show the loss. The amount must therefore not come from comparing the old and new
// debt; the table balances, 100 down to 98, still give $2.
TEST(Settlement, ALossTooSmallForAHugeDebtIsStillLogged) {
  DoorFixture f;
  f.files.Put(kPlayerFileName, EncodePlayer(Player("JOHN", "Smith", -1e38f)));
  DealerScoreGame(*f.door, 1, -1e38f, 100, 98);
  SettleGame(*f.door);
  EXPECT_EQ(f.files.Get(kPlayerFileName), EncodePlayer(Player("JOHN", "Smith", -1e38f)));
  EXPECT_EQ(f.files.Get(kGameLogName),
            Entry("JOHN Smith played The Dealer for score and lost $2."));
}

TEST(Settlement, ScoreGameAgainstTheDealerWritesOnlyTheCallersRecord) {
  DoorFixture f;
  f.files.Put(kPlayerFileName, EncodePlayer(Player("JOHN", "Smith", 100)));
  DealerScoreGame(*f.door, 1, 100, 0, 250);
  f.door->session.CallerLastName = "Smith-Featherstonehaugh";  // cut to 15 in the record
  SettleGame(*f.door);
  EXPECT_EQ(f.files.Get(kPlayerFileName), EncodePlayer(Player("JOHN", "Smith-Featherst", 250)));
  // The fixture logs each file operation as text that starts with its verb and path. Comparing the
  // contents alone would miss a second write that put back the same bytes.
  int writes = 0;
  for (const auto& entry : f.files.log)
    if (entry.rfind("write " + std::string(kPlayerFileName), 0) == 0) ++writes;
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(f.files.Get(kGameLogName),
            Entry("JOHN Smith-Featherstonehaugh played The Dealer for score and won $150."));
}

// The Dealer's balance decides who won, and the caller's own change gives the amount. In the last
// case the Dealer gains 15 but the caller is down 30 - 12 = 18, so 18 is logged. Where the Dealer
// gained and the caller did too, no outcome word or amount is written, which leaves two spaces
// before "minutes!".
TEST(Settlement, TimeGamesLogMinutesAndLeaveThePlayerFileAlone) {
  struct Case {
    float callerStart, callerEnd, dealerStart, dealerEnd;
    const char* result;
  } cases[] = {
      {30, 40, 45, 35, "won 10 minutes!"},
      {30, 18, 45, 55, "lost 12 minutes!"},
      // Minutes spent playing do not turn a tie into a loss.
      {30, 28, 45, 45, "tied for 0 minutes!"},
      // The dealer won, but the SysOp's extra minutes kept the caller's whole minutes up.
      {30, 35, 45, 50, " minutes!"},
      {30, 12, 45, 60, "lost 18 minutes!"},
  };
  for (const auto& c : cases) {
    DoorFixture f;
    Session& s = f.door->session;
    s.StakeMode = StakeMode::kTime;
    s.Game.callerStartBalance = c.callerStart;
    s.Game.callerBalance = c.callerEnd;
    s.Game.opponent = Opponent{"The Dealer", "him", "", c.dealerEnd, c.dealerStart, 9, "", 0};
    SettleGame(*f.door);
    // No player file was stored, so this also shows that a time game doesn't create one.
    EXPECT_FALSE(f.files.Has(kPlayerFileName));
    EXPECT_EQ(f.files.Get(kGameLogName),
              Entry(std::string("JOHN Smith played The Dealer for time and ") + c.result))
        << c.result;
  }
}

TEST(Settlement, StoredOpponentGetsItsRecordBackAsRead) {
  struct Case {
    float opponentStart, opponentEnd, stopTotal;
    float callerStart, callerEnd;
    const char* storedStop;
    const char* result;
  } cases[] = {
      {500, 450, 7, 200, 250, "7", "won $50."},
      {500, 620, 7, 200, 80, "7", "lost $120."},
      // A stop-total letter played as 0 and goes back as "0"; a broke opponent stores 0.
      {50, 0, 0, 200, 250, "0", "won $50."},
  };
  for (const auto& c : cases) {
    DoorFixture f;
    const std::string third = EncodePlayer(Player("ANNE", "Other", 300, "4", "n"));
    // The opponent's stored stop total is the letter "x", while the game holds the number it was
    // played as. The expected record has that number, so the letter is replaced on the way back.
    f.files.Put(kPlayerFileName,
                EncodePlayer(Player("MARY ANN", "Van dyke", c.opponentStart, "x")) +
                    EncodePlayer(Player("JOHN", "Smith", c.callerStart)) + third);
    // The caller is record 2 and the opponent record 1, so the settlement can't rely on the
    // caller's record coming first.
    StoredOpponentGame(*f.door, 2, c.callerStart, c.callerEnd, 1, c.opponentStart, c.opponentEnd,
                       c.stopTotal);
    SettleGame(*f.door);
    EXPECT_EQ(f.files.Get(kPlayerFileName),
              EncodePlayer(Player("MARY ANN", "Van dyke", c.opponentEnd, c.storedStop)) +
                  EncodePlayer(Player("JOHN", "Smith", c.callerEnd, "3")) + third)
        << c.result;
    EXPECT_EQ(f.files.Get(kGameLogName),
              Entry(std::string("JOHN Smith played MARYANN Vandyke for score and ") + c.result));
  }
}

// The settlement applies this game's change to the balance now in the file: 480 + (450 - 500) =
// 430. Storing the 450 from the session would give the player back the $20 lost on the other node.
TEST(Settlement, AnotherNodesChangeToTheOpponentIsKept) {
  DoorFixture f;
  f.files.Put(kPlayerFileName, EncodePlayer(Player("MARY ANN", "Van dyke", 500, "7")) +
                                   EncodePlayer(Player("JOHN", "Smith", 200)));
  StoredOpponentGame(*f.door, 2, 200, 250, 1, 500, 450, 7);
  // Meanwhile a game on another node took $20 from the same player.
  f.files.Put(kPlayerFileName, EncodePlayer(Player("MARY ANN", "Van dyke", 480, "7")) +
                                   EncodePlayer(Player("JOHN", "Smith", 200)));
  SettleGame(*f.door);
  EXPECT_EQ(f.files.Get(kPlayerFileName), EncodePlayer(Player("MARY ANN", "Van dyke", 430, "7")) +
                                              EncodePlayer(Player("JOHN", "Smith", 250, "3")));
  // The log tells this game's own outcome.
  EXPECT_EQ(f.files.Get(kGameLogName),
            Entry("JOHN Smith played MARYANN Vandyke for score and won $50."));
}

TEST(Settlement, AStoredPlayerNamedLikeTheHouseIsStillWritten) {
  DoorFixture f;
  f.files.Put(kPlayerFileName, EncodePlayer(Player("The", "Dealer", 500, "7")) +
                                   EncodePlayer(Player("JOHN", "Smith", 200)));
  StoredOpponentGame(*f.door, 2, 200, 250, 1, 500, 450, 7);
  // Only the names match the house; the record number is still 1. Whether the opponent is written
  // must depend on that number, since a name test would drop this player's loss of 50.
  Opponent& o = f.door->session.Game.opponent;
  o.name = "The Dealer";
  o.firstName = "The            ";
  o.lastName = "Dealer         ";
  SettleGame(*f.door);
  EXPECT_EQ(f.files.Get(kPlayerFileName), EncodePlayer(Player("The", "Dealer", 450, "7")) +
                                              EncodePlayer(Player("JOHN", "Smith", 250, "3")));
  EXPECT_EQ(f.files.Get(kGameLogName),
            Entry("JOHN Smith played The Dealer for score and won $50."));
}

// The journal is on the disk before any record is touched; the records and the entry are on
// the disk before it goes; on several nodes it all happens under the settlement lock and the
// locks of both records.
TEST(Settlement, TheJournalComesFirstAndGoesLast) {
  for (bool network : {false, true}) {
    SCOPED_TRACE(network ? "network" : "single node");
    DoorFixture f;
    f.door->session.NetworkMode = network;
    f.files.Put(kPlayerFileName, EncodePlayer(Player("MARY ANN", "Van dyke", 500, "7")) +
                                     EncodePlayer(Player("JOHN", "Smith", 200)));
    StoredOpponentGame(*f.door, 2, 200, 250, 1, 500, 450, 7);
    SettleGame(*f.door);
    std::vector<std::string> steps;
    std::string journal;
    for (const std::string& e : f.files.log) {
      // Opens carry no ordering promise, so they are left out of the comparison.
      if (e.rfind("open", 0) == 0) continue;
      const size_t at = e.find(kJournalPrefix);
      if (at == std::string::npos) {
        steps.push_back(e);
      } else if (e.rfind("rename", 0) == 0 || e.rfind("remove", 0) == 0) {
        // Journal entries are cut to their verb because the test doesn't fix the file's name. The
        // name is picked up on the way; the removal comes last, so `journal` ends as the name that
        // must be gone. Other journal operations, its own lock among them, are dropped.
        journal = e.substr(at, e.find(' ', at) - at);
        steps.push_back(e.substr(0, e.find(' ')) + " journal");
      }
    }
    const std::string settle = "ZENUSERS " + std::to_string(kSettleLockOffset) + " 1";
    // A record is 36 bytes, so records 1 and 2 start at 0 and 36. The 89 appended bytes are 31 for
    // the entry's frame, 56 for the result and 2 for its line end. The directory sync makes the
    // rename itself durable before any record changes.
    std::vector<std::string> want = {
        "rename journal", "sync directory ",       "write ZENUSERS 0 36", "write ZENUSERS 36 36",
        "sync ZENUSERS",  "append ZENDARO.LOG 89", "sync ZENDARO.LOG",    "remove journal"};
    if (network) {
      // The settlement lock is taken before the record locks, so two nodes settling at once queue
      // there and can't each hold a record the other needs.
      want.insert(want.begin(), {"lock " + settle, "lock ZENUSERS 0 36", "lock ZENUSERS 36 36"});
      // Inserting at end() - 1 places the three unlocks just before the journal's removal, which
      // stays the last step.
      want.insert(want.end() - 1,
                  {"unlock ZENUSERS 0 36", "unlock ZENUSERS 36 36", "unlock " + settle});
    }
    EXPECT_EQ(steps, want);
    EXPECT_FALSE(f.files.Has(journal));
    EXPECT_EQ(f.files.Get(kPlayerFileName), EncodePlayer(Player("MARY ANN", "Van dyke", 450, "7")) +
                                                EncodePlayer(Player("JOHN", "Smith", 250, "3")));
  }
}

// A lock held for 30 seconds is waited out and the game settles in full. One that is never
// released in time makes the settlement give up after 60 seconds with kPermissionDenied.
TEST(Settlement, ARecordLockedElsewhereForLongIsWaitedFor) {
  for (double heldFor : {30.0, 1e9}) {
    DoorFixture f;
    f.door->session.NetworkMode = true;
    f.files.Put(kPlayerFileName, EncodePlayer(Player("MARY ANN", "Van dyke", 500, "7")) +
                                     EncodePlayer(Player("JOHN", "Smith", 200)));
    StoredOpponentGame(*f.door, 2, 200, 250, 1, 500, 450, 7);
    test::OtherNode otherProgram(f.files, kPlayerFileName);
    // Bytes 0 to 35 are the opponent's record, so the settlement gets its own lock first and then
    // has to wait.
    ASSERT_TRUE(otherProgram.Hold(0, 36));
    test::HookedClock clock(f.clock);
    // Waiting runs on the fixture's clock, and the hook is the only place where the other program
    // can let go. The release is noticed at a later try, hence the small tolerance on the time
    // waited.
    clock.onPause = [&] {
      if (f.clock.paused >= heldFor) otherProgram.Release();
    };
    f.door->platform.clock = &clock;
    if (heldFor < 60) {
      SettleGame(*f.door);
      EXPECT_NEAR(f.clock.paused, heldFor, 0.2);
      EXPECT_EQ(f.files.Get(kPlayerFileName),
                EncodePlayer(Player("MARY ANN", "Van dyke", 450, "7")) +
                    EncodePlayer(Player("JOHN", "Smith", 250, "3")));
      EXPECT_THAT(f.files.Get(kGameLogName),
                  testing::HasSubstr("JOHN Smith played MARYANN Vandyke"));
    } else {
      try {
        SettleGame(*f.door);
        ADD_FAILURE() << "no failure";
      } catch (const DoorFailure& failure) {
        EXPECT_EQ(failure.code, kPermissionDenied);
      }
      EXPECT_NEAR(f.clock.paused, 60, 0.2);
    }
  }
}

// Settling applies changes, not final values, so a second pass would take another 50 from the
// opponent and leave 400. The `settled` flag stops it before any file operation, which the
// unchanged operation count shows.
TEST(Settlement, SettlingTwiceDoesNothingTheSecondTime) {
  DoorFixture f;
  f.files.Put(kPlayerFileName, EncodePlayer(Player("MARY ANN", "Van dyke", 500, "7")) +
                                   EncodePlayer(Player("JOHN", "Smith", 200)));
  StoredOpponentGame(*f.door, 2, 200, 250, 1, 500, 450, 7);
  SettleGame(*f.door);
  const std::string records = f.files.Get(kPlayerFileName);
  const std::string log = f.files.Get(kGameLogName);
  const size_t operations = f.files.log.size();
  EXPECT_TRUE(f.door->settled);
  SettleGame(*f.door);
  EXPECT_EQ(f.files.Get(kPlayerFileName), records);
  EXPECT_EQ(f.files.Get(kGameLogName), log);
  EXPECT_EQ(f.files.log.size(), operations);
}

// A settlement that fails at any one of its file operations (a full disk, say) leaves the
// game whole or absent once the next door has started: both records and one entry, or none of
// them; and a game that got as far as its journal is not lost.
TEST(Settlement, AFailureAtAnyStepLeavesTheGameWholeOrAbsentForTheNextDoor) {
  const std::string start = EncodePlayer(Player("MARY ANN", "Van dyke", 500, "7")) +
                            EncodePlayer(Player("JOHN", "Smith", 200));
  const std::string settled = EncodePlayer(Player("MARY ANN", "Van dyke", 450, "7")) +
                              EncodePlayer(Player("JOHN", "Smith", 250, "3"));
  const std::string earlier = Entry("an earlier game");
  const std::string entry = Entry("JOHN Smith played MARYANN Vandyke for score and won $50.");
  // The files are stored directly in the fixture, not through the wrapper, so only the
  // settlement's own operations are counted and can fail.
  auto setUp = [&](DoorFixture& f, Files& files) {
    f.door->platform.files = &files;
    f.door->session.NetworkMode = true;
    f.files.Put(kPlayerFileName, start);
    f.files.Put(kGameLogName, earlier);
    StoredOpponentGame(*f.door, 2, 200, 250, 1, 500, 450, 7);
  };
  // A run without faults counts the operations, and the loop below then fails each of them in
  // turn. A step added to the settlement is thus covered without changing this test.
  int operations = 0;
  {
    DoorFixture f;
    FaultyFiles counting(f.files);
    setUp(f, counting);
    SettleGame(*f.door);
    operations = counting.operations;
  }
  int kept = 0, logFailures = 0;
  for (int n = 1; n <= operations; ++n) {
    SCOPED_TRACE("failing operation " + std::to_string(n));
    DoorFixture f;
    FaultyFiles faulty(f.files);
    faulty.failAt = n;
    setUp(f, faulty);
    try {
      SettleGame(*f.door);
    } catch (const DoorFailure& failure) {
      EXPECT_EQ(failure.code, 61);
    }
    if (faulty.failures == 0) continue;  // a step whose failure is no loss (a leftover check)
    const std::vector<std::string> names =
        f.files.ListDirectory("").value_or(std::vector<std::string>{});
    // A journal counts only once it has been renamed. Under its ".new" name it may be half
    // written, and the game may then be absent.
    bool journalLeft = false;
    for (const std::string& name : names)
      journalLeft |= name.rfind(kJournalPrefix, 0) == 0 && name.find(".new") == std::string::npos;
    // Must be worked out before ApplyLeftJournals runs, because afterwards the records are settled
    // however far the failed run got.
    const bool logFailed =
        faulty.failedPath == kGameLogName && f.files.Get(kPlayerFileName) == settled;
    // The next door: the journal's lock went with the failed settlement's files.
    f.door->platform.files = &f.files;
    f.door->pendingJournal.reset();
    ApplyLeftJournals(*f.door);
    const std::string records = f.files.Get(kPlayerFileName);
    const std::string log = f.files.Get(kGameLogName);
    // With a journal left, the next door must finish the game. The records may already hold the
    // new balances at that point, so applying it must not take the 50 twice: 450 stays 450.
    if (journalLeft) {
      ++kept;
      EXPECT_EQ(records, settled);
      EXPECT_EQ(log, earlier + entry);
    } else {
      EXPECT_TRUE((records == start && log == earlier) ||
                  (records == settled && log == earlier + entry))
          << log;
    }
    // Neither an applied journal nor an unfinished ".new" file may stay behind, since both begin
    // with the journal prefix.
    for (const std::string& name : f.files.ListDirectory("").value_or(std::vector<std::string>{}))
      EXPECT_NE(name.rfind(kJournalPrefix, 0), 0u) << name;
    if (logFailed) {
      ++logFailures;
      EXPECT_EQ(log, earlier + entry);
    }
  }
  // The log's append and its flush each failed once, with the records in and the entry kept.
  EXPECT_GE(logFailures, 2);
  // Keeps the loop from passing emptily: if no run left a journal, the recovery branch above would
  // never be checked.
  EXPECT_GE(kept, 5);
}

// Record n starts at (n - 1) * 36, so record 0 would lie at -36, before the file. The number must
// be refused before anything is written, and the log stays absent as well.
TEST(Settlement, ARecordNumberBelowOneIsAFailureNotAWriteBeforeTheFile) {
  DoorFixture f;
  f.files.Put(kPlayerFileName, EncodePlayer(Player("JOHN", "Smith", 200)));
  DealerScoreGame(*f.door, 0, 200, 0, 250);
  // The inner try checks the failure's code and rethrows, so that EXPECT_THROW still sees the
  // exception.
  EXPECT_THROW(
      {
        try {
          SettleGame(*f.door);
        } catch (const DoorFailure& failure) {
          EXPECT_EQ(failure.code, 52);
          throw;
        }
      },
      DoorFailure);
  EXPECT_EQ(f.files.Get(kPlayerFileName), EncodePlayer(Player("JOHN", "Smith", 200)));
  EXPECT_FALSE(f.files.Has(kGameLogName));
}

// The win of 12,000,000 is too long for plain digits and takes the exponent form. DecideResult
// keeps the blank that stands in a positive number's sign place, and ResultLine drops it so the
// amount follows the dollar sign directly.
TEST(Settlement, ResultAmountsTakeTheNumberForm) {
  Game g;
  g.callerStartBalance = 100;
  g.callerBalance = 100 + 12000000.0f;
  g.opponent.startBalance = 20000000;
  g.opponent.balance = 8000000;
  GameResult r = DecideResult(g);
  EXPECT_EQ(r.ResultWord, "won");
  EXPECT_EQ(r.ResultAmount, " 1.2E+07");
  Session s;
  s.CallerFirstName = "JOHN";
  s.CallerLastName = "Smith";
  s.StakeMode = StakeMode::kScore;
  s.Game = g;
  s.Game.opponent.name = "The Dealer";
  EXPECT_EQ(ResultLine(s, r), "JOHN Smith played The Dealer for score and won $1.2E+07.");
}

// A name holding CR LF must not forge an entry of its own that the results listing would show.
TEST(Settlement, ALineBreakInANameNeverSplitsTheLogEntry) {
  DoorFixture f;
  f.ScoreGameInProgress();
  Session& s = f.door->session;
  s.CallerFirstName = "JOHN\r\nOn 01-01-2";
  s.Game.opponent.name = "Fake\r\nwinner\x1b[2J";
  SettleGame(*f.door);
  const std::string log = f.files.Get(kGameLogName);
  // Each control character becomes one space: CR LF leaves two between "JOHN" and "On", and the
  // escape leaves one before "[2J". The text stays on one line, so it can't pass for a new entry's
  // heading.
  EXPECT_EQ(log,
            "\r\nOn 06-01-1989 at 14:30:00 -\r\nJOHN  On 01-01-2 Smith played Fake  winner [2J "
            "for score and won $30.\r\n");
}

// A returning caller in debt borrows, loses part of the loan and quits; the game is then
// settled, ranked and posted to the bulletins: the game code and the records code together.
const std::string kBet = "=quit? \x1b[1;35m$";

TEST(Settlement, BorrowedStakeLostInPartIsStoredAsDebtAndRanked) {
  test::DoorFixture f;
  f.Remote();
  f.door->session.NetworkMode = true;
  f.door->session.BulletinPath = "blt5";
  const std::string mary = EncodePlayer(PlayerRecord{"MARY ANN", "Van dyke", 300, "5", "y"});
  f.files.Put(kPlayerFileName, mary + EncodePlayer(PlayerRecord{"JOHN", "Smith", 0, "4", "n"}));
  // The two hands are the caller's and the dealer's for the single round played. The caller's
  // third card is never drawn, so 1 + 1 = 2 loses to 4 + 4 = 8.
  StackedDeck deck(*f.door, {HandOf(1, 1, 1), HandOf(4, 4)});
  ScriptedCaller caller(f.line);
  // Each answer waits for output ending in its prompt, in this order. An empty answer at the
  // second bet opens the quit question instead of placing a bet.
  caller
      .Answer(") to continue? ", "")  // the loan
      .Answer(kBet, "60")
      .Answer("=no? ", "")  // no third card: 2 against the dealer's 8
      .Answer(") to continue? ", "")
      .Answer(kBet, "")
      .Answer("=no? ", "y")  // quit
      .Answer("=yes? ", "n");
  // The order matters: the lookup supplies the record number that settling writes to, and ranking
  // reads the player file, so it must follow SettleGame to show the new debt.
  bool ended = f.RunUntilEnd([&] {
    auto found = FindCaller(*f.door);
    ASSERT_TRUE(found.has_value());
    LoadCallerStake(*f.door, found->record, found->recordNumber);
    ChooseOpponent(*f.door);
    BettingLoop(*f.door);
    SettleGame(*f.door);
    ClearScreen(*f.door);
    ClosingScreen(*f.door, RankPlayers(*f.door));
  });
  EXPECT_FALSE(ended);
  // An answer still pending would mean its prompt never came, and the game took another path than
  // the one scripted.
  EXPECT_EQ(caller.Pending(), 0u) << caller.Waiting();
  EXPECT_EQ(deck.deals, 2);

  // The loan cancels out: 0 plus the loan, less the 60 lost, less the loan again is -60. The stop
  // total "4" and the "n" come back as they were read.
  EXPECT_EQ(f.files.Get(kPlayerFileName),
            mary + EncodePlayer(PlayerRecord{"JOHN", "Smith", -60, "4", "n"}));
  // The settlement's turn, the caller's record and the game's journal.
  std::vector<std::string> locks;
  // Journal locks are shortened because the file's name isn't fixed here. The whole visit is
  // searched, so the lookup and the ranking are shown to take no lock of their own.
  for (const std::string& e : f.files.log)
    if (e.rfind("lock ", 0) == 0)
      locks.push_back(e.find(kJournalPrefix) == std::string::npos ? e : "lock journal");
  EXPECT_EQ(locks,
            (std::vector<std::string>{"lock ZENUSERS " + std::to_string(kSettleLockOffset) + " 1",
                                      "lock ZENUSERS 36 36", "lock journal"}));
  EXPECT_EQ(f.files.Get(kGameLogName),
            "\r\nOn 06-01-1989 at 14:30:00 -\r\n"
            "JOHN Smith played The Dealer for score and lost $60.\r\n");
  const std::string plain = f.files.Get("blt5");
  // Dots fill each name to 36 characters: 15 + 21, 10 + 26 and 0 + 36. Unused places show $0 but
  // come after real players, even one in debt.
  EXPECT_THAT(plain, testing::HasSubstr("\r\n   1. MARYANN Vandyke  " + std::string(21, '.') +
                                        "  $300\r\n"
                                        "   2. JOHN Smith  " +
                                        std::string(26, '.') +
                                        "  $-60\r\n"
                                        "   3.   " +
                                        std::string(36, '.') + "  $0\r\n"));
  EXPECT_THAT(Plain(f.TakeOutput()),
              testing::HasSubstr("Updating bulletins with the latest top ten scores ..."));
}

}  // namespace
}  // namespace zendaro
