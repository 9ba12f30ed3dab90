/*
 * Draws cards by mixing clock readings into a 24-bit generator state and scaling the result to a
 * face and a suit. DealHand hands door.randomState to DrawCard by reference, so each draw carries
 * on from the state the one before left. FaceText, FaceValue and SuitText expect indexes in the
 * ranges FaceIndex and SuitIndex produce.
 */
#include "game/cards.h"

#include <cstring>

#include "door/door.h"
#include "env/clock.h"

namespace zendaro {
namespace {

struct Face {
  const char* text;
  float value;
};

// FaceIndex picks by position. Values repeat, so of the 15 entries four count 0, two count 1, two
// count 2, and 3 to 9 have one each.
constexpr Face kFaces[15] = {
    {"a deuce of ", 2},  {"a one of ", 1},  {"a two of ", 2},  {"a three of ", 3},
    {"a four of ", 4},   {"a five of ", 5}, {"a six of ", 6},  {"a seven of ", 7},
    {"an eight of ", 8}, {"a nine of ", 9}, {"a ten of ", 0},  {"a Jack of ", 0},
    {"a Queen of ", 0},  {"a King of ", 0}, {"an Ace of ", 1},
};

constexpr const char* kSuits[4] = {"Spades", "Hearts", "Diamonds", "Clubs"};

constexpr uint32_t kStateMask = 0xFFFFFF;

}  // namespace

uint32_t NextRandomState(uint32_t state) {
  return static_cast<uint32_t>((uint64_t{16598013} * state + 12820163) & kStateMask);
}

uint32_t ReseedState(uint32_t state, float clockValue) {
  double wide = clockValue;
  uint64_t bits = 0;
  std::memcpy(&bits, &wide, sizeof bits);
  // A float widened to a double has its low 29 bits zero, so the lowest word would add nothing;
  // the upper two hold the sign, exponent and leading digits.
  const uint32_t third = (bits >> 32) & 0xFFFF;
  const uint32_t fourth = (bits >> 48) & 0xFFFF;
  return ((third ^ fourth) << 8) | (state & 0xFF);
}

// floor(15 * state / 2^24) and floor(4 * state / 2^24), exactly.
int FaceIndex(uint32_t state) {
  // State 0x800000 gives face 7, a seven, and suit 2, Diamonds. The largest state, 0xFFFFFF, gives
  // 14 and 3, the last entries of both tables.
  return static_cast<int>((uint64_t{15} * state) >> 24);
}
int SuitIndex(uint32_t state) {
  return static_cast<int>(state >> 22);
}

const char* FaceText(int face) {
  return kFaces[face].text;
}
float FaceValue(int face) {
  return kFaces[face].value;
}
const char* SuitText(int suit) {
  return kSuits[suit];
}

Card DrawCard(uint32_t& state, float clockFace, float clockSuit) {
  state = NextRandomState(ReseedState(state, clockFace));
  const int face = FaceIndex(state);
  state = NextRandomState(ReseedState(state, clockSuit));
  const int suit = SuitIndex(state);
  return Card{std::string(FaceText(face)) + SuitText(suit), FaceValue(face)};
}

Hand DealHand(Door& door) {
  if (door.platform.cards) return door.platform.cards->Deal();
  Hand hand;
  for (Card& card : hand) {
    const float clockFace = CardClockValue(door.clock().Now());
    const float clockSuit = CardClockValue(door.clock().Now());
    card = DrawCard(door.randomState, clockFace, clockSuit);
  }
  return hand;
}

}  // namespace zendaro
