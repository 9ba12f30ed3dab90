// A Score game from the first visit's enrolment to the end of betting, over the real player
// file code and a stacked deck.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/betting.h"
#include "game/enrolment.h"
#include "game/opponents.h"
#include "game/visit_records.h"
#include "support/game_test_support.h"

namespace zendaro {
namespace {

using test::HandOf;
using test::Plain;
using test::ScriptedCaller;
using test::StackedDeck;

const std::string kBet = "=quit? \x1b[1;35m$";

TEST(GameVisit, NewPlayerEnrolsChoosesAStoredPlayerAndPlays) {
  test::DoorFixture f;
  f.Remote();
  f.door->session.NetworkMode = true;
  f.files.Put(kPlayerFileName, EncodePlayer(PlayerRecord{"MARY ANN", "Van dyke", 300, "5", "y"}) +
                                   EncodePlayer(PlayerRecord{"BOB", "Jones", 40, "0", "n"}));
  StackedDeck deck(*f.door, {HandOf(4, 4), HandOf(2, 2, 3), HandOf(1, 1, 1), HandOf(3, 3, 3)});
  ScriptedCaller caller(f.line);
  caller.Answer("=yes? ", "")
      .Answer("=9? ", "6")
      .Answer(") to continue? ", "")
      .Answer("=0? ", "1")
      .Answer(kBet, "50")  // won: 8 against the opponent's 4 + 3 = 7
      .Answer("=no? ", "")
      .Answer(") to continue? ", "")
      .Answer(kBet, "150")  // lost: 1 + 1 + 1 = 3 against 6, already ahead
      .Answer("=no? ", "y")
      .Answer(") to continue? ", "")
      .Answer(") to continue? ", "");

  ASSERT_FALSE(FindCaller(*f.door).has_value());
  bool ended = f.RunUntilEnd([&] {
    EnrolNewPlayer(*f.door);
    ChooseOpponent(*f.door);
    BettingLoop(*f.door);
  });
  EXPECT_FALSE(ended);
  EXPECT_EQ(caller.Pending(), 0u) << caller.Waiting();
  std::string text = Plain(f.TakeOutput());
  // The caller's new record 3 is not in the list.
  EXPECT_THAT(text, testing::HasSubstr("\r\n\r  2. BOB Jones  $40"));
  EXPECT_THAT(text, testing::Not(testing::HasSubstr("  3. JOHN")));
  EXPECT_THAT(text, testing::HasSubstr("MARYANN Vandyke takes another card!"));
  EXPECT_THAT(text, testing::HasSubstr("MARYANN Vandyke declines to take a third card."));

  const Game& g = f.door->session.Game;
  EXPECT_EQ(g.callerRecordNumber, 3);
  EXPECT_EQ(g.opponent.recordNumber, 1);
  EXPECT_EQ(g.callerBalance, 0);
  EXPECT_EQ(g.opponent.balance, 400);
  EXPECT_TRUE(g.inProgress);
  EXPECT_THAT(text, testing::HasSubstr("Sorry, buster! You're out of money!"));
  // Nothing but the new record was written during the game.
  EXPECT_EQ(f.files.lockCalls, 1);
  EXPECT_EQ(ReadPlayer(*f.door, 1).balance, 300);
  EXPECT_EQ(ReadPlayer(*f.door, 3).stopTotal, "6");
}

}  // namespace
}  // namespace zendaro
