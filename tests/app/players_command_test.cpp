// The player-file commands as the SysOp sees them: the listing's lines, the amount a reset
// takes, and the errors, over fake files.
#include "app/players_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "formats/settlement_journal.h"
#include "records/game_log.h"
#include "records/journal.h"
#include "records/player_file.h"
#include "support/fakes.h"

namespace zendaro {
namespace {

using ::testing::HasSubstr;

// Gives the records to PlayerListing directly, with no file involved. They cover names padded with
// blanks, which the listing trims, then control bytes, and last a record with empty names, blank
// fields and a balance large enough to be shown with an exponent.
TEST(PlayersCommand, ListingShowsEachRecordOnOneLine) {
  const std::string listing = PlayerListing({
      {"ANN            ", "Lee            ", 100, "5", "y"},
      {"BOB\x1b[2J       ", "\x01              ", -12.5f, "0", "n"},
      {"", "", 1.5e9f, " ", " "},
  });
  EXPECT_EQ(listing,
            "Number  Name                                   Balance  Stop  Plays others\n"
            "     1  ANN Lee                                    100  5     y\n"
            // A control byte in a record reaches the terminal as its PC glyph, not as a command.
            "     2  BOB\u2190[2J \u263a                                -12.5  0     n\n"
            "     3                                         1.5E+09         \n");
}

TEST(PlayersCommand, AmountIsAWholeDecimalNumberABalanceCanHold) {
  struct Case {
    std::string word;
    bool ok;
    float amount;
  };
  // 1e39 has the form of a number but is past the largest float, about 3.4e38. The words nan and
  // inf must be refused as well, although common number parsers accept them.
  for (const Case& c : std::vector<Case>{{"100", true, 100},
                                         {"0", true, 0},
                                         {"-20.5", true, -20.5f},
                                         {"1e3", true, 1000},
                                         {"", false, -1},
                                         {"abc", false, -1},
                                         {"100x", false, -1},
                                         {" 100", false, -1},
                                         {"1e39", false, -1},
                                         {"nan", false, -1},
                                         {"inf", false, -1}}) {
    // Starts at -1, a value no accepted row expects, so a failed parse that wrote a 0 would be
    // noticed.
    float amount = -1;
    EXPECT_EQ(ParseAmount(c.word, &amount), c.ok) << c.word;
    EXPECT_EQ(amount, c.amount) << c.word;  // left alone when it is no amount
  }
}

TEST(PlayersCommand, ErrorsExitOneAndTouchNothing) {
  struct Case {
    std::vector<std::string> operands;
    bool withFile;
    std::string error;
  };
  // ParseAmount takes negative numbers, so the refusal of -5 is a separate rule of the reset. The
  // -0 row matters because -0.0 < 0 is false: a plain comparison with 0 would let it through.
  const std::vector<Case> cases = {
      {{"reset"}, true, "zendaro: --players takes nothing, or reset AMOUNT\n"},
      {{"clear", "100"}, true, "zendaro: --players takes nothing, or reset AMOUNT\n"},
      {{"reset", "100", "more"}, true, "zendaro: --players takes nothing, or reset AMOUNT\n"},
      {{"reset", "lots"}, true, "zendaro: not an amount a balance can hold: lots\n"},
      {{"reset", "-5"}, true, "zendaro: a season starts at 0 or more, not -5\n"},
      {{"reset", "-0.01"}, true, "zendaro: a season starts at 0 or more, not -0.01\n"},
      {{"reset", "-0"}, true, "zendaro: a season starts at 0 or more, not -0\n"},
      {{},
       false,
       "zendaro: ZENUSERS: file not found (failure 53); run zendaro --players in the door "
       "directory\n"},
      {{"reset", "100"},
       false,
       "zendaro: ZENUSERS: file not found (failure 53); run zendaro --players in the door "
       "directory\n"},
  };
  for (const Case& c : cases) {
    // Fresh files for each case, so that a change made by one could not hide in the next.
    test::FakeFiles files;
    test::FakeClock clock;
    const std::string stored = EncodePlayer({"ANN", "Lee", 40, "5", "y"});
    if (c.withFile) files.Put(kPlayerFileName, stored);
    std::ostringstream out, err;
    EXPECT_EQ(RunPlayersCommand(files, clock, c.operands, out, err), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), c.error);
    // Has tells a missing file from an empty one, which Get alone would not: for the cases without
    // a file, this is what shows that none was created.
    EXPECT_EQ(files.Has(kPlayerFileName), c.withFile);
    EXPECT_EQ(files.Get(kPlayerFileName), c.withFile ? stored : "");
  }
}

// Runs a reset and then a listing over the same files. No input stream is passed here, and the
// exact match on the first output shows that no question is asked in that case.
TEST(PlayersCommand, SaysWhatItDid) {
  test::FakeFiles files;
  test::FakeClock clock;
  files.Put(kPlayerFileName, EncodePlayer({"ANN", "Lee", 40, "5", "y"}));
  std::ostringstream out, err;
  EXPECT_EQ(RunPlayersCommand(files, clock, {"reset", "100"}, out, err), 0);
  EXPECT_EQ(out.str(), "Set the balance of 1 player in ZENUSERS to 100\n");
  // Cleared so that the next checks see the listing alone; err is not cleared, so its check at the
  // end covers both runs.
  out.str("");
  EXPECT_EQ(RunPlayersCommand(files, clock, {}, out, err), 0);
  EXPECT_THAT(out.str(), HasSubstr("     1  ANN Lee"));
  EXPECT_THAT(out.str(), ::testing::EndsWith("\n1 player in ZENUSERS\n"));
  EXPECT_EQ(err.str(), "");
}

// At a terminal a reset asks first, and only "yes" goes on.
TEST(PlayersCommand, AResetAtATerminalAsksFirst) {
  struct Case {
    std::string typed;
    bool done;
  };
  // Blanks around the word and its case do not matter, but the word must be whole: "y" is a
  // refusal, and so are an empty line and the end of the input.
  const std::vector<Case> cases = {
      {"yes\n", true}, {" YES \n", true}, {"y\n", false},
      {"no\n", false}, {"\n", false},     {"", false},  // the input ended
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    test::FakeFiles files;
    test::FakeClock clock;
    // Two records bring out the plural wording; the test above has the singular.
    const std::string stored =
        EncodePlayer({"ANN", "Lee", 40, "5", "y"}) + EncodePlayer({"BOB", "Ray", 7, "6", "n"});
    files.Put(kPlayerFileName, stored);
    std::istringstream in(c.typed);
    std::ostringstream out, err;
    // A refusal gives status 1, the same as an error, so a script can tell that the reset did not
    // happen.
    EXPECT_EQ(RunPlayersCommand(files, clock, {"reset", "50"}, out, err, &in), c.done ? 0 : 1);
    EXPECT_THAT(out.str(), ::testing::StartsWith("Set the balance of all 2 players in ZENUSERS "
                                                 "to 50? Type yes to go on: "));
    if (c.done) {
      // The question and the result go to the same stream, so the question is matched at its start
      // and the result at its end.
      EXPECT_THAT(out.str(),
                  ::testing::EndsWith("Set the balance of 2 players in ZENUSERS to 50\n"));
      // Shows only that the file changed; the new balances are not read back here.
      EXPECT_NE(files.Get(kPlayerFileName), stored);
    } else {
      EXPECT_EQ(err.str(), "zendaro: nothing changed\n");
      EXPECT_EQ(files.Get(kPlayerFileName), stored);
    }
  }
}

// A game some door left half written is in the file before it is listed, and what the command
// finds wrong with a journal is told with its errors.
TEST(PlayersCommand, AJournalLeftByADeadDoorIsAppliedFirstAndTold) {
  test::FakeFiles files;
  test::FakeClock clock;
  files.Put(kPlayerFileName, EncodePlayer({"ANN", "Lee", 40, "5", "y"}));
  SettlementJournal game;
  game.logEntry = "\r\nOn 06-01-1989 at 14:30:00 -\r\nANN Lee won.\r\n";
  // The stored record has a balance of 40 and the journal's record 90, so a 90 in the listing can
  // only come from the journal.
  game.records = {{1, 40, 90, EncodePlayer({"ANN", "Lee", 90, "5", "y"}), std::nullopt}};
  const std::string left = std::string(kJournalPrefix) + "aaaaaaaaaaaa";
  const std::string torn = std::string(kJournalPrefix) + "torn00000000";
  files.Put(left, EncodeJournal(game));
  // Twenty bytes are fewer than the log entry alone has, so this journal cannot be whole.
  files.Put(torn, EncodeJournal(game).substr(0, 20));
  std::ostringstream out, err;
  // The status is still 0: a torn journal is reported on err but does not make the listing fail.
  EXPECT_EQ(RunPlayersCommand(files, clock, {}, out, err), 0);
  EXPECT_THAT(out.str(), HasSubstr("     1  ANN Lee"));
  EXPECT_THAT(out.str(), HasSubstr(" 90  5     y\n"));
  EXPECT_EQ(err.str(), "zendaro: " + torn +
                           ": not a whole settlement journal; removed, nothing "
                           "applied\n");
  // No log was there before, so equality with the entry shows that it was written exactly once and
  // that the torn copy added nothing.
  EXPECT_EQ(files.Get(kGameLogName), game.logEntry);
  // Both journals must be gone, the applied one as well, or the next run would find it again.
  EXPECT_FALSE(files.Has(left));
  EXPECT_FALSE(files.Has(torn));
}

}  // namespace
}  // namespace zendaro
