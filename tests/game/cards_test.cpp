#include "game/cards.h"

#include <gtest/gtest.h>

#include <set>

#include "support/door_fixture.h"

namespace zendaro {
namespace {

TEST(CardDraw, GeneratorStepsPinnedFromTheFormula) {
  // Worked by hand: from state 0 the first number is the increment itself, C39EC3.
  EXPECT_EQ(NextRandomState(0), 0xC39EC3u);
  // FD43FD * 1 + C39EC3 = 1C0E2C0, of which the low 24 bits are C0E2C0.
  EXPECT_EQ(NextRandomState(1), 0xC0E2C0u);
  // Clock 52200 (14:30:00) is the double 40E97D00 00000000: words 0000 0000 7D00 40E9; their
  // third and fourth give 7D00 ^ 40E9 = 3DE9 for bits 8-23; the low byte stays.
  EXPECT_EQ(ReseedState(0x1234AB, 52200.0f), 0x3DE9ABu);
  // 0xC39EC3 / 2^24 = 0.7641...; 15 x that = 11.46 -> a Jack; 4 x that = 3.05 -> Clubs.
  EXPECT_EQ(FaceIndex(0xC39EC3), 11);
  EXPECT_EQ(SuitIndex(0xC39EC3), 3);

  struct Row {
    uint32_t state;
    float clock;
    uint32_t next;
    const char* card;  // face from `next`, suit from `next` too
  };
  const Row rows[] = {
      {0x000000, 0.0f, 0xC39EC3, "a Jack of Clubs"},
      {0x000000, 52200.0f, 0xEDE3C3, "a King of Clubs"},
      {0x1234AB, 52200.0f, 0x1A4DC2, "a one of Spades"},
      {0xFFFFFF, 86399.99f, 0xAD39C6, "a ten of Diamonds"},
      {0x000042, 3600.25f, 0x9EA1FD, "a nine of Diamonds"},
      {0xABCDEF, 45296.78f, 0xD51AF6, "a Queen of Clubs"},
  };
  for (const Row& r : rows) {
    const uint32_t next = NextRandomState(ReseedState(r.state, r.clock));
    EXPECT_EQ(next, r.next) << std::hex << r.state << " " << r.clock;
    EXPECT_EQ(std::string(FaceText(FaceIndex(next))) + SuitText(SuitIndex(next)), r.card);
  }
}

TEST(CardDraw, FaceAndSuitTables) {
  const char* texts[15] = {"a deuce of ",  "a one of ",  "a two of ", "a three of ",
                           "a four of ",   "a five of ", "a six of ", "a seven of ",
                           "an eight of ", "a nine of ", "a ten of ", "a Jack of ",
                           "a Queen of ",  "a King of ", "an Ace of "};
  const float values[15] = {2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 1};
  for (int i = 0; i < 15; ++i) {
    EXPECT_STREQ(FaceText(i), texts[i]);
    EXPECT_EQ(FaceValue(i), values[i]) << i;
  }
  EXPECT_STREQ(SuitText(0), "Spades");
  EXPECT_STREQ(SuitText(1), "Hearts");
  EXPECT_STREQ(SuitText(2), "Diamonds");
  EXPECT_STREQ(SuitText(3), "Clubs");
  // The extremes of the state map inside the tables.
  EXPECT_EQ(FaceIndex(0), 0);
  EXPECT_EQ(FaceIndex(0xFFFFFF), 14);
  EXPECT_EQ(SuitIndex(0xFFFFFF), 3);
}

TEST(CardDraw, SixDrawsInOneClockTickDiffer) {
  test::DoorFixture f;  // the clock stands still at 14:30:00
  Hand hand = DealHand(*f.door);
  // Worked out from the formulas: six re-seeds at 52200 with the low byte running on.
  EXPECT_EQ(hand[0].text, "a King of Clubs");
  EXPECT_EQ(hand[0].value, 0);
  EXPECT_EQ(hand[1].text, "a nine of Spades");
  EXPECT_EQ(hand[1].value, 9);
  EXPECT_EQ(hand[2].text, "a Queen of Diamonds");
  EXPECT_EQ(f.door->randomState, 0xA87E5Eu);
  std::set<std::string> seen{hand[0].text, hand[1].text, hand[2].text};
  EXPECT_GT(seen.size(), 1u);
}

TEST(CardDraw, SameClockSameHandOnlyAtTheSameDrawCount) {
  test::DoorFixture a, b, c;
  a.clock.Set(9, 15, 30, 550);
  b.clock.Set(9, 15, 30, 550);
  c.clock.Set(9, 15, 30, 550);
  Hand first = DealHand(*a.door);
  Hand again = DealHand(*b.door);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(first[i].text, again[i].text);

  // One hand dealt earlier, at another moment: the low byte has run on, the hand differs.
  c.clock.Set(8, 0, 0);
  DealHand(*c.door);
  c.clock.Set(9, 15, 30, 550);
  Hand later = DealHand(*c.door);
  bool differs = false;
  for (int i = 0; i < 3; ++i) differs |= first[i].text != later[i].text;
  EXPECT_TRUE(differs);

  // The low byte depends on the number of draws alone, never on the clock.
  EXPECT_EQ(a.door->randomState & 0xFF, b.door->randomState & 0xFF);
  test::DoorFixture d;
  d.clock.Set(23, 59, 59, 990);
  DealHand(*d.door);
  EXPECT_EQ(d.door->randomState & 0xFF, a.door->randomState & 0xFF);
}

}  // namespace
}  // namespace zendaro
