/*
 * Tests that rank the players by balance, show the ranking to a caller and post the top ten as
 * bulletins. Most tests put encoded player records into a fixture's in-memory files, script the
 * caller's answers, and let RankPlayers read, sort and show the board. The table it returns is
 * then handed to ClosingScreen or WriteBulletins, which write a plain bulletin at the configured
 * path and a colour one at the same path with "g" added. Because the order of equal balances is
 * part of the expected result, the sort is checked against a slow reference procedure kept here.
 */
#include "game/rankings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>

#include "env/files.h"
#include "game/settlement.h"
#include "game/visit_records.h"
#include "os/posix_files.h"
#include "records/game_log.h"
#include "records/rankings.h"
#include "support/door_directory.h"
#include "support/door_fixture.h"

namespace zendaro {
namespace {

using test::DoorFixture;
using test::ScriptedCaller;

const std::string kRule(79, '_');
const std::string kEnd = "\r\n\r";  // a line end on the caller's line

// The last two fields are the same for every player because neither the ranking nor the bulletins
// show them; only names and balance matter to the expected texts.
std::string Record(const std::string& first, const std::string& last, float balance) {
  return EncodePlayer(PlayerRecord{first, last, balance, "5", "y"});
}

// JOHN Smith, ANNE Other (in debt after a loan), MARY ANN Van dyke, in file order.
std::string ThreePlayers() {
  return Record("JOHN", "Smith", 250) + Record("ANNE", "Other", -60) +
         Record("MARY ANN", "Van dyke", 500);
}

// File order is already ranking order here: player i holds 1000 - i, so P15 shows $985, P37 shows
// $963 and P250 shows $750. Past 1000 players the balances go negative, down to -200 for P1200.
std::string Numbered(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i)
    bytes += Record("P" + std::to_string(i), "X", static_cast<float>(1000 - i));
  return bytes;
}

// The board names of every place, read back as the door shows them.
std::vector<std::string> Names(const RankingTable& table) {
  std::vector<std::string> names;
  // Places count from 1, as on the board, so the last valid place equals the table's size.
  for (size_t place = 1; place <= table.size(); ++place)
    names.push_back(RankingPlace(table, place).name);
  return names;
}

// Records named by letters from A in file order, with these balances.
std::vector<RankingKey> Keys(const std::vector<float>& balances) {
  std::vector<RankingKey> keys;
  // The record index counts from 0 and is unique, so it identifies an entry after sorting even
  // when its balance is shared.
  for (size_t i = 0; i < balances.size(); ++i)
    keys.push_back({balances[i], static_cast<uint32_t>(i)});
  return keys;
}

// Turns record indexes back into letters, 0 to A and 3 to D, so an expected order reads as a short
// word. It suits only the small boards, since letters run out after 26 records.
std::vector<std::string> Letters(const std::vector<RankingKey>& keys) {
  std::vector<std::string> letters;
  for (const auto& k : keys) letters.push_back(std::string(1, static_cast<char>('A' + k.record)));
  return letters;
}

// The ranking procedure as the door has always run it: at each gap, whole passes of
// exchanges until a pass makes none. Kept here as the reference the faster sort must match.
void ReferenceGapSort(std::vector<RankingKey>& table) {
  const size_t n = table.size();
  // Doubles up to the first power of two above n: 8 for 4 to 7 entries, 16 for 8 to 15. An empty
  // table leaves gap at 1, so the sorting loop below does not run at all.
  size_t gap = 1;
  while (n >= gap) gap *= 2;
  while (gap > 1) {
    // Each gap is one less than a power of two. For n = 5 the start value 8 gives gap 3, then 1,
    // and the loop ends after the gap-1 passes. For n = 1 the start value 2 gives gap 0, which
    // compares the entry with itself and exchanges nothing.
    gap = (gap - 1) / 2;
    bool exchanged = true;
    while (exchanged) {
      exchanged = false;
      // i counts from 1, so i + gap <= n keeps the second entry, table[i - 1 + gap], inside the
      // table.
      for (size_t i = 1; i + gap <= n; ++i) {
        RankingKey& a = table[i - 1];
        RankingKey& b = table[i - 1 + gap];
        // The comparison must stay strict. Equal balances are never exchanged, which lets the
        // passes come to an end, and ties move only when an exchange with a different balance
        // carries one of them past another.
        if (a.balance < b.balance) {
          std::swap(a, b);
          exchanged = true;
        }
      }
    }
  }
}

// Worked through for 100 100 250 250: at gap 3, A and D are exchanged, giving D B C A; at gap 1, B
// and C are exchanged, giving D C B A. For 0 0 0 0 1, gap 3 exchanges B and E, giving A E C D B,
// and gap 1 then moves E to the front: E A C D B.
TEST(RankingSort, EqualBalancesEndWhereTheGapProcedureLeavesThem) {
  struct Case {
    std::vector<float> balances;
    std::vector<std::string> expected;
    bool stableSortDiffers;
  } cases[] = {
      // A stable sort would give C D A B: the gap-3 exchange carries D past C.
      {{100, 100, 250, 250}, {"D", "C", "B", "A"}, true},
      // Stable: E A B C D.
      {{0, 0, 0, 0, 1}, {"E", "A", "C", "D", "B"}, true},
      // Debts sort below every balance of 0.
      {{0, -60, 100, 0, -5}, {"C", "A", "D", "E", "B"}, false},
      // Two entries alone keep their file order.
      {{5, 5}, {"A", "B"}, false},
      {{5}, {"A"}, false},
      {{}, {}, false},
  };
  for (auto& c : cases) {
    std::vector<RankingKey> keys = Keys(c.balances);
    std::vector<RankingKey> stable = keys;
    std::stable_sort(stable.begin(), stable.end(),
                     [](const auto& a, const auto& b) { return a.balance > b.balance; });
    // Checks the case itself: where the flag is true, a stable sort gives another order, so
    // replacing the door's sort with a stable one would fail this test.
    EXPECT_EQ(Letters(stable) != c.expected, c.stableSortDiffers);
    SortRankingTable(keys);
    EXPECT_EQ(Letters(keys), c.expected);
  }
}

TEST(RankingSort, LargeBoardEndsHighestFirstWithEveryEntryKept) {
  std::mt19937 random(7);
  for (size_t n : {2u, 3u, 31u, 32u, 33u, 1000u, 3000u}) {
    std::vector<RankingKey> table;
    // Balances run from -50 to 149, only 200 values, so the boards of 1000 and 3000 entries are
    // certain to hold ties as well as debts.
    for (size_t i = 0; i < n; ++i)
      table.push_back({static_cast<float>(int(random() % 200) - 50), static_cast<uint32_t>(i)});
    std::vector<RankingKey> sorted = table;
    SortRankingTable(sorted);
    for (size_t i = 1; i < n; ++i) ASSERT_GE(sorted[i - 1].balance, sorted[i].balance) << n;
    auto byRecord = [](const auto& a, const auto& b) { return a.record < b.record; };
    // Both tables are brought back to record order, which is unambiguous because records are
    // unique. The comparison then shows that no entry was lost, doubled or given another's
    // balance.
    std::sort(table.begin(), table.end(), byRecord);
    std::sort(sorted.begin(), sorted.end(), byRecord);
    for (size_t i = 0; i < n; ++i) {
      ASSERT_EQ(sorted[i].record, table[i].record);
      ASSERT_EQ(sorted[i].balance, table[i].balance);
    }
  }
}

// Balances of `n` players by a pattern; ties are what tell one sort from another.
std::vector<float> Balances(const std::string& pattern, size_t n, std::mt19937& random) {
  std::vector<float> b(n);
  for (size_t i = 0; i < n; ++i) {
    const float x = static_cast<float>(i);
    if (pattern == "all equal") b[i] = 100;
    if (pattern == "ascending") b[i] = x;
    if (pattern == "descending") b[i] = -x;
    // Four values only: -50, 0, 50 and 100. These and the random pattern draw from the caller's
    // generator, so successive boards differ while the fixed seed keeps each run the same.
    if (pattern == "few values") b[i] = static_cast<float>(random() % 4) * 50 - 50;
    // The integer division makes runs of three equal balances: 0 0 0 1 1 1 and so on.
    if (pattern == "ascending ties") b[i] = static_cast<float>(i / 3);
    if (pattern == "descending ties") b[i] = -static_cast<float>(i / 3);
    if (pattern == "random") b[i] = static_cast<float>(static_cast<int>(random() % 2001) - 1000);
    // Mixes both zeros with debts: -0, 0, -2, -0, 0, -5. The two zeros compare equal, so a sort
    // that told them apart by sign would leave a different order from the reference.
    if (pattern == "zeros and signs") b[i] = i % 3 == 0 ? -0.0f : i % 3 == 1 ? 0.0f : -x;
  }
  return b;
}

TEST(RankingSort, SameOrderAsTheGapProcedureOnEveryKindOfBoard) {
  std::mt19937 random(16);
  const char* patterns[] = {"all equal",      "ascending",       "descending", "few values",
                            "ascending ties", "descending ties", "random",     "zeros and signs"};
  // The sizes sit around powers of two because that is where the first gap changes: 7 players
  // start at gap 3, 8 at gap 7, 15 still at 7, and 16 at 15.
  for (size_t n : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 15u, 16u, 17u, 100u, 1000u, 4095u, 100000u}) {
    for (const char* pattern : patterns) {
      std::vector<RankingKey> reference = Keys(Balances(pattern, n, random));
      std::vector<RankingKey> keys = reference;
      ReferenceGapSort(reference);
      SortRankingTable(keys);
      ASSERT_EQ(keys.size(), reference.size());
      for (size_t i = 0; i < n; ++i) {
        ASSERT_EQ(keys[i].record, reference[i].record)
            << pattern << ", " << n << " players, place " << i + 1;
        // Comparing the balances with == would let a changed sign on zero through, since -0 equals
        // 0; the sign bit shows it.
        ASSERT_EQ(std::signbit(keys[i].balance), std::signbit(reference[i].balance));
      }
    }
  }
}

TEST(Rankings, OfferAndFullRankingByteForByte) {
  DoorFixture f;
  f.Remote(false);
  f.files.Put(kPlayerFileName, ThreePlayers() + "TORN");  // a partial record is no player
  ScriptedCaller caller(f.line);
  // Empty answers stand for a bare Enter, which accepts the offer's default of yes and later ends
  // the closing pause.
  caller.Answer("=yes? ", "").Answer(") to continue? ", "");
  const RankingTable table = RankPlayers(*f.door);
  EXPECT_EQ(caller.Pending(), 0u);
  // Names are shown without their stored spaces, so MARY ANN Van dyke becomes MARYANN Vandyke. The
  // dots fill what the name leaves of 36 columns: 15 letters and spaces leave 21 dots, and the 10
  // of JOHN Smith leave 26.
  const std::string expected =
      kEnd + "Ranking users ..." + kEnd + kEnd +
      "\\ 30 min. left \\ Do you want to see the players' rankings ( Enter )=yes? \r" + kEnd +
      "\f" + kEnd + kRule + kEnd + kRule + kEnd + kEnd + std::string(10, ' ') +
      "All players and scores for Zendaro (from highest to lowest)" + kEnd + kRule + kEnd + kRule +
      kEnd + kEnd + "   1. MARYANN Vandyke  " + std::string(21, '.') + "  $500" + kEnd +
      "   2. JOHN Smith  " + std::string(26, '.') + "  $250" + kEnd + "   3. ANNE Other  " +
      std::string(26, '.') + "  $-60" + kEnd + kEnd + std::string(22, ' ') +
      "Please press ( Enter ) to continue? \r" + kEnd;
  EXPECT_EQ(f.TakeOutput(), expected);
  EXPECT_EQ(table.size(), 3u);
}

TEST(Rankings, PlaceLineColours) {
  DoorFixture f;
  f.Remote(true);
  f.files.Put(kPlayerFileName, ThreePlayers());
  ScriptedCaller caller(f.line);
  caller.Answer("=yes? ", "y").Answer(") to continue? ", "");
  const RankingTable table = RankPlayers(*f.door);
  const std::string line = f.TakeOutput();
  EXPECT_THAT(line, testing::HasSubstr("\x1b[1;36m   1. \x1b[1;37mMARYANN Vandyke  \x1b[1;35m" +
                                       std::string(21, '.') + "\x1b[1;32m  $500\r\n\r"));
  // The colour is set again for the second rule rather than carried over from the first.
  EXPECT_THAT(line, testing::HasSubstr("\x1b[0;34m" + kRule + kEnd + "\x1b[0;34m" + kRule + kEnd));
}

TEST(Rankings, DeclinedOfferShowsNothingMore) {
  DoorFixture f;
  f.Remote(false);
  f.files.Put(kPlayerFileName, ThreePlayers());
  ScriptedCaller caller(f.line);
  // The answer has a leading space and further words, yet must still count as a refusal.
  caller.Answer("=yes? ", " No thanks");
  const RankingTable table = RankPlayers(*f.door);
  const std::string out = f.TakeOutput();
  EXPECT_TRUE(out.ends_with("=yes?  No thanks\r" + kEnd));
  EXPECT_THAT(out, testing::Not(testing::HasSubstr("All players")));
  // The table is still filled and sorted for the bulletins.
  EXPECT_EQ(Names(table),
            (std::vector<std::string>{"MARYANN Vandyke", "JOHN Smith", "ANNE Other"}));
}

TEST(Rankings, StopAtTheFirstMorePromptSkipsThePause) {
  DoorFixture f;
  f.Remote(false);
  f.files.Put(kPlayerFileName, Numbered(20));
  ScriptedCaller caller(f.line);
  // Only the offer and one More prompt are answered: an N there must end the ranking without
  // asking for the final Enter.
  caller.Answer("=yes? ", "").Answer(")elp? ", "N");
  const RankingTable table = RankPlayers(*f.door);
  EXPECT_EQ(caller.Pending(), 0u);
  const std::string out = f.TakeOutput();
  // Seven lines of heading and fifteen places fill the first screen.
  EXPECT_THAT(out, testing::HasSubstr(" 15. P15 X"));
  EXPECT_THAT(out, testing::Not(testing::HasSubstr(" 16. ")));
  EXPECT_THAT(out, testing::Not(testing::HasSubstr("to continue?")));
  EXPECT_TRUE(out.ends_with(")elp? N\r" + kEnd));
  // The stop applies to this display alone; the flag has to be down again when RankPlayers
  // returns.
  EXPECT_FALSE(f.door->paging.StopRequested);
}

TEST(Rankings, PausesEveryTwentyTwoLinesThenWaitsForEnter) {
  DoorFixture f;
  f.Remote(false);
  f.files.Put(kPlayerFileName, Numbered(40));
  ScriptedCaller caller(f.line);
  // The first screen holds 15 places below its heading and the next one 22, so the prompts come
  // after places 15 and 37. The last three places then lead to the final pause.
  caller.Answer("=yes? ", "")
      .Answer(")elp? ", "")
      .Answer(")elp? ", "")
      .Answer(") to continue? ", "");
  const RankingTable table = RankPlayers(*f.door);
  EXPECT_EQ(caller.Pending(), 0u);
  const std::string out = f.TakeOutput();
  // Pauses after places 15 and 37, each right after the place's line.
  EXPECT_THAT(out, testing::HasSubstr("$985" + kEnd + kEnd + "\\"));
  EXPECT_THAT(out, testing::HasSubstr("$963" + kEnd + kEnd + "\\"));
  EXPECT_THAT(out, testing::HasSubstr("  40. P40 X"));
  // The screen is cleared once, before the heading, and not again after a More prompt.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\f'), 1);
}

TEST(Rankings, HangingUpAtTheOfferEndsTheVisitWithoutSettlingAgain) {
  DoorFixture f;
  f.Remote(false);
  f.files.Put(kPlayerFileName, ThreePlayers());
  Session& s = f.door->session;
  s.StakeMode = StakeMode::kScore;
  s.Game.inProgress = true;
  // Record 1 is JOHN Smith, whose stored 250 matches the starting balance, so the settlement
  // raises him to 300.
  s.Game.callerRecordNumber = 1;
  s.Game.callerStartBalance = 250;
  s.Game.callerBalance = 300;
  s.Game.callerStopTotal = "5";
  s.Game.callerPlaysOthers = "y";
  s.Game.opponent = Opponent{"The Dealer", "him", "", 2450, 2500, 9, "", 0};
  SettleGame(*f.door);
  // The log and the records are copied after the settlement and before the hang-up. Any second
  // settlement on the way out would make either of them differ.
  const std::string log = f.files.Get(kGameLogName);
  const std::string records = f.files.Get(kPlayerFileName);
  ScriptedCaller caller(f.line);
  caller.HangUp("=yes? ");
  EXPECT_TRUE(f.RunUntilEnd([&] { RankPlayers(*f.door); }));
  EXPECT_EQ(f.endedBy, EndReason::kCallerGone);
  EXPECT_EQ(f.files.Get(kGameLogName), log);
  EXPECT_EQ(f.files.Get(kPlayerFileName), records);
}

TEST(Rankings, PlacePadsUpTo250Players) {
  DoorFixture f;
  f.Remote(false);
  f.door->paging.NonStop = true;  // left set by an earlier display: no pauses
  f.files.Put(kPlayerFileName, Numbered(250));
  ScriptedCaller caller(f.line);
  caller.Answer("=yes? ", "").Answer(") to continue? ", "");
  const RankingTable table = RankPlayers(*f.door);
  EXPECT_EQ(caller.Pending(), 0u);
  const std::string out = f.TakeOutput();
  EXPECT_THAT(out, testing::Not(testing::HasSubstr("More:")));
  // The place number is right-aligned in four columns, which is why 9, 10 and 100 have three, two
  // and one leading spaces. The carriage return that ends the previous line is included so that a
  // surplus space would be noticed.
  for (const char* line : {"\r   9. P9 X  ", "\r  10. P10 X  ", "\r  99. P99 X  ",
                           "\r 100. P100 X  ", "\r 250. P250 X  "})
    EXPECT_THAT(out, testing::HasSubstr(line)) << line;
  EXPECT_THAT(out, testing::HasSubstr("\r 250. P250 X  " + std::string(30, '.') + "  $750" + kEnd));
  EXPECT_EQ(table.size(), 250u);
}

TEST(Rankings, MoreThanAThousandPlayersAreAllRanked) {
  DoorFixture f;
  f.Remote(false);
  // The richest player is last in the file, so place 1 is right only if records beyond the first
  // thousand are read and sorted too.
  f.files.Put(kPlayerFileName, Numbered(1200) + Record("TOP", "Player", 5000));
  ScriptedCaller caller(f.line);
  caller.Answer("=yes? ", "n");
  const RankingTable table = RankPlayers(*f.door);
  ASSERT_EQ(table.size(), 1201u);
  EXPECT_EQ(RankingPlace(table, 1).name, "TOP Player");
  EXPECT_EQ(RankingPlace(table, 1201).name, "P1200 X");
}

std::string BulletinPlace(int place, const std::string& name, const std::string& balance,
                          bool colour) {
  auto esc = [colour](const std::string& s) { return colour ? "\x1b" + s : std::string(); };
  // Two widths are enough because a bulletin has ten places.
  const std::string pad = place < 10 ? "   " : "  ";
  // Name and dots together take 36 columns. The subtraction is unsigned, so a name must not be
  // longer than that; two 15-character fields and a space make at most 31. Lines end in a plain CR
  // LF here, without the extra carriage return sent to the caller.
  return esc("[1;36m") + pad + std::to_string(place) + ". " + esc("[1;37m") + name + "  " +
         esc("[1;35m") + std::string(36 - name.size(), '.') + esc("[1;32m") + "  $" + balance +
         "\r\n";
}

// The expected bulletin for the ThreePlayers board. The colour form differs from the plain one
// only by its opening clear-screen and the colour codes.
std::string Bulletin(bool colour) {
  auto esc = [colour](const std::string& s) { return colour ? "\x1b" + s : std::string(); };
  std::string text = colour ? "\x1b[2J\r\n" : "";
  text += esc("[0;34m") + kRule + "\r\n" + esc("[0;34m") + kRule + "\r\n\r\n";
  text += esc("[1;31m") + std::string(8, ' ') +
          "Top ten players and scores for Zendaro (from highest to lowest)\r\n";
  text += esc("[0;34m") + kRule + "\r\n" + esc("[0;34m") + kRule + "\r\n\r\n";
  text += BulletinPlace(1, "MARYANN Vandyke", "500", colour);
  text += BulletinPlace(2, "JOHN Smith", "250", colour);
  text += BulletinPlace(3, "ANNE Other", "-60", colour);
  // Places without a player are still printed, with no name, 36 dots and $0, so a bulletin has ten
  // places however few players there are.
  for (int p = 4; p <= 10; ++p) text += BulletinPlace(p, "", "0", colour);
  return text;
}

// The full ranking and both bulletins of boards with ties everywhere, against the order the
// reference procedure leaves.
TEST(Bulletins, RankingAndBothBulletinsFollowTheGapProcedure) {
  std::mt19937 random(4);
  // Three players leave seven bulletin places empty, while the larger boards have more players
  // than a bulletin shows.
  for (size_t n : {3u, 12u, 40u, 1000u}) {
    for (const char* pattern : {"all equal", "few values", "random", "ascending ties"}) {
      const std::vector<float> balances = Balances(pattern, n, random);
      std::string file;
      std::vector<std::string> names;
      for (size_t i = 0; i < n; ++i) {
        // The stored names hold inner spaces and the expected ones do not: "P 12" and "X Y" must
        // come out as "P12 XY".
        file += Record("P " + std::to_string(i + 1), "X Y", balances[i]);
        names.push_back("P" + std::to_string(i + 1) + " XY");
      }
      std::vector<RankingKey> order = Keys(balances);
      // The expected order comes from the reference procedure, so the screen and both bulletins
      // are tested without relying on the door's own sort.
      ReferenceGapSort(order);
      std::string shown;
      std::string bulletin[2];  // plain, colour
      for (int colour = 0; colour < 2; ++colour) {
        auto esc = [&](const std::string& s) { return colour ? "\x1b" + s : std::string(); };
        std::string& text = bulletin[colour];
        text = colour ? "\x1b[2J\r\n" : "";
        text += esc("[0;34m") + kRule + "\r\n" + esc("[0;34m") + kRule + "\r\n\r\n";
        text += esc("[1;31m") + std::string(8, ' ') +
                "Top ten players and scores for Zendaro (from highest to lowest)\r\n";
        text += esc("[0;34m") + kRule + "\r\n" + esc("[0;34m") + kRule + "\r\n\r\n";
        for (size_t p = 1; p <= 10; ++p) {
          const bool held = p <= n;
          const std::string name = held ? names[order[p - 1].record] : "";
          // The patterns used here give whole numbers only, so the conversion to int drops
          // nothing.
          const int balance = held ? static_cast<int>(order[p - 1].balance) : 0;
          text += BulletinPlace(static_cast<int>(p), name, std::to_string(balance), colour);
        }
      }
      for (size_t p = 1; p <= n; ++p) {
        const std::string& name = names[order[p - 1].record];
        // With the single space added below, places up to 999 fill four columns. Place 1000 keeps
        // that one space and so makes its line a column wider.
        shown += std::string(p <= 9    ? 2
                             : p <= 99 ? 1
                                       : 0,
                             ' ') +
                 " " + std::to_string(p) + ". " + name + "  " + std::string(36 - name.size(), '.') +
                 "  $" + std::to_string(static_cast<int>(order[p - 1].balance)) + kEnd;
      }
      DoorFixture f;
      f.Remote(false);
      f.door->paging.NonStop = true;
      f.door->session.BulletinPath = "blt5";
      f.files.Put(kPlayerFileName, file);
      ScriptedCaller caller(f.line);
      caller.Answer("=yes? ", "").Answer(") to continue? ", "");
      const RankingTable table = RankPlayers(*f.door);
      ClosingScreen(*f.door, table);
      const std::string what = std::string(pattern) + ", " + std::to_string(n) + " players";
      // The heading's last rule and the blank line at the end are part of the text looked for, so
      // an extra or missing place at either end fails as well.
      EXPECT_THAT(f.TakeOutput(), testing::HasSubstr(kRule + kEnd + kEnd + shown + kEnd)) << what;
      EXPECT_EQ(f.files.Get("blt5"), bulletin[0]) << what;
      EXPECT_EQ(f.files.Get("blt5g"), bulletin[1]) << what;
    }
  }
}

TEST(Bulletins, ThreePlayerBoardByteForByteAfterTheClosingScreen) {
  DoorFixture f;
  f.Remote(false);
  f.door->session.BulletinPath = "/bbs/gen/blt5";
  f.files.Put("/bbs/gen/blt5", "old plain bulletin, much longer than the new one ...");
  f.files.Put(kPlayerFileName, ThreePlayers());
  ScriptedCaller caller(f.line);
  caller.Answer("=yes? ", "n");
  const RankingTable table = RankPlayers(*f.door);
  // Discards the output of the ranking, leaving the closing screen alone for the comparison below.
  f.TakeOutput();
  ClosingScreen(*f.door, table);
  EXPECT_EQ(f.TakeOutput(),
            "\f" + kEnd + std::string(34, ' ') + "Zendaro 1.0" + kEnd + std::string(27, ' ') +
                "Zendaro Multi-Player Door" + kEnd + std::string(23, ' ') +
                "Brought to you by Quillon Software" + kEnd + kEnd + std::string(13, ' ') +
                "Updating bulletins with the latest top ten scores ..." + kEnd + kEnd + kEnd);
  EXPECT_EQ(f.files.Get("/bbs/gen/blt5g"), Bulletin(true));
  EXPECT_EQ(f.files.Get("/bbs/gen/blt5"), Bulletin(false));
  // The colour bulletin is written first.
  auto at = [&](const std::string& entry) {
    // An entry that is missing gives the log's length, so a colour bulletin that was never
    // replaced cannot pass as the earlier one.
    return std::find(f.files.log.begin(), f.files.log.end(), entry) - f.files.log.begin();
  };
  EXPECT_LT(at("replace /bbs/gen/blt5g"), at("replace /bbs/gen/blt5"));
}

// A name planted with terminal commands is ranked and posted with them as spaces: the colour
// bulletin keeps only its own clear-screen, the plain one has no ESC at all.
TEST(Bulletins, ControlBytesInANameAreShownAndPostedAsSpaces) {
  DoorFixture f;
  f.Remote(true);
  f.door->session.BulletinPath = "blt5";
  // ESC, CR and LF each become one space, and these are kept although the names' own spaces are
  // dropped. The result is "EVIL [2J Name  ", 15 characters, followed by 21 dots.
  f.files.Put(kPlayerFileName, Record("EVIL\x1b[2J", "Name\r\n", 900) + ThreePlayers());
  ScriptedCaller caller(f.line);
  caller.Answer("=yes? ", "").Answer(") to continue? ", "");
  const RankingTable table = RankPlayers(*f.door);
  const std::string screen = f.TakeOutput();
  EXPECT_THAT(screen, testing::Not(testing::HasSubstr("\x1b[2J")));
  EXPECT_THAT(screen, testing::HasSubstr("   1. \x1b[1;37mEVIL [2J Name    ")) << screen;
  WriteBulletins(*f.door, table);
  const std::string colour = f.files.Get("blt5g");
  // The bulletin's own clear-screen must be at the very start, and the search from position 1
  // finds any further one.
  EXPECT_EQ(colour.find("\x1b[2J"), 0u);
  EXPECT_EQ(colour.find("\x1b[2J", 1), std::string::npos);
  EXPECT_THAT(colour, testing::HasSubstr(BulletinPlace(1, "EVIL [2J Name  ", "900", true)));
  const std::string plain = f.files.Get("blt5");
  EXPECT_EQ(plain.find('\x1b'), std::string::npos);
  EXPECT_THAT(plain, testing::HasSubstr(BulletinPlace(1, "EVIL [2J Name  ", "900", false)));
  // Seven heading lines and ten places make 17; a line feed surviving from the name would make 18.
  EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n'), 17);  // no line of its own
}

// Eight nodes post the bulletins over and over on the real file system while a reader reads
// them: every read is one node's whole bulletin, and nothing is left beside it.
TEST(Bulletins, NodesPostingAtOnceNeverTearABulletin) {
  test::DoorDirectory scratch;
  const std::string dir = scratch.path();
  const std::string path = dir + "/blt5";
  PosixFiles files;
  auto post = [&](int node) {
    DoorFixture f;
    // A name of a different length per node, so that a mixture of two cannot pass for either.
    f.files.Put(kPlayerFileName, Record(std::string(static_cast<size_t>(3 + 3 * node),
                                                    static_cast<char>('A' + node)),
                                        "X", static_cast<float>(node)));
    const RankingTable table = LoadRankingTable(f.files);
    // The player file stays in this fixture's memory; only the bulletins go to the real directory,
    // where the nodes meet.
    f.door->platform.files = &files;
    f.door->session.BulletinPath = path;
    WriteBulletins(*f.door, table);
  };
  std::map<std::string, int> versions;
  // Posting once per node in turn records every text that counts as whole, since letter and
  // balance differ from node to node. It also makes sure the file exists before the reader's first
  // read.
  for (int node = 0; node <= 8; ++node) {
    post(node);
    versions[ReadWholeFile(files, path)] = node;
  }
  std::vector<pid_t> nodes;
  for (int node = 1; node <= 8; ++node) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0; i < 60; ++i) post(node);
      // _exit ends the child without running the destructors and exit handlers it inherited from
      // the test process.
      _exit(0);
    }
    nodes.push_back(child);
  }
  int reads = 0;
  for (bool running = true; running;) {
    const std::string text = ReadWholeFile(files, path);
    ++reads;
    ASSERT_TRUE(versions.count(text)) << "torn after " << reads << " reads:\n" << text;
    running = false;
    for (pid_t& pid : nodes) {
      int status = 0;
      // WNOHANG returns at once while a node is still posting, so the reading goes on. A node that
      // has ended is set to 0 and skipped from then on, because waitpid with 0 would mean any
      // child of the process group.
      if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a node failed";
        pid = 0;
      }
      if (pid > 0) running = true;
    }
  }
  // The count would be higher if a post left a temporary file behind.
  EXPECT_EQ(files.ListDirectory(dir)->size(), 2u);  // blt5 and blt5g alone
}

TEST(Bulletins, LeftAloneWithoutABulletinPathOrAfterATimeGame) {
  struct Case {
    const char* path;
    StakeMode mode;
  } cases[] = {
      {"none", StakeMode::kScore},
      {"", StakeMode::kScore},
      {"blt5", StakeMode::kTime},
  };
  for (const auto& c : cases) {
    DoorFixture f;
    f.Remote(false);
    f.door->session.BulletinPath = c.path;
    f.door->session.StakeMode = c.mode;
    f.files.Put(kPlayerFileName, Record("JOHN", "Smith", 250));
    const RankingTable table = LoadRankingTable(f.files);
    // Stands in for a bulletin from an earlier visit; it must survive all three cases, including
    // the time game, whose path names this very file.
    f.files.Put("blt5", "kept");
    ClosingScreen(*f.door, table);
    const std::string out = f.TakeOutput();
    EXPECT_THAT(out, testing::Not(testing::HasSubstr("Updating"))) << c.path;
    EXPECT_TRUE(out.ends_with("Software" + kEnd + kEnd + kEnd + kEnd)) << c.path;
    EXPECT_EQ(f.files.Get("blt5"), "kept");
    EXPECT_FALSE(f.files.Has("blt5g"));
    // Adding the colour suffix to the word none would create this file if the word were taken for
    // a path.
    EXPECT_FALSE(f.files.Has("noneg"));
    EXPECT_FALSE(f.files.Has("g"));
  }
}

TEST(Bulletins, FailureOnThePlainFileLeavesTheColourOneWritten) {
  DoorFixture f;
  test::FaultyFiles faulty(f.files);
  // Only the plain path is made to fail. The colour bulletin has its own name, blt5g, and is still
  // written.
  faulty.failPath = "blt5";
  faulty.failErrno = 28;
  f.door->platform.files = &faulty;
  f.door->session.BulletinPath = "blt5";
  try {
    // An empty table is enough: the bulletin then consists of ten empty places, and finding place
    // 10 at the end of the colour file shows that it was written to its last line before the
    // failure.
    WriteBulletins(*f.door, RankingTable{});
    FAIL() << "the failure was swallowed";
  } catch (const DoorFailure& failure) {
    EXPECT_EQ(failure.code, 61);
  }
  EXPECT_EQ(f.door->failure.failLocation, 1);
  EXPECT_TRUE(f.files.Get("blt5g").ends_with("\x1b[1;36m  10. \x1b[1;37m  \x1b[1;35m" +
                                             std::string(36, '.') + "\x1b[1;32m  $0\r\n"));
}

}  // namespace
}  // namespace zendaro
