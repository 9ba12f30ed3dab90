#pragma once
// The card draw. There is no deck: every card is an independent draw of one of 15 faces and
// one of 4 suits from a 24-bit generator re-seeded from the time of day before each number.
// The low byte of the generator's state is never re-seeded, so draws within one clock tick
// still differ.
#include <cstdint>
#include <string>

#include "door/game.h"

namespace zendaro {

struct Door;

// One step of the generator: state' = (16598013 * state + 12820163) mod 2^24; the number is
// state' / 2^24. Returns state'.
uint32_t NextRandomState(uint32_t state);
// Bits 8-23 of the state become the XOR of the third and fourth 16-bit words (least
// significant first) of the clock value widened to a double; bits 0-7 stay.
uint32_t ReseedState(uint32_t state, float clockValue);
// Face index 0-14 and suit index 0-3 of a generator state.
int FaceIndex(uint32_t state);
int SuitIndex(uint32_t state);

const char* FaceText(int face);
float FaceValue(int face);
const char* SuitText(int suit);

// One card: re-seed, draw the face, re-seed, draw the suit. `clockFace` and `clockSuit` are
// the clock values read before each of the two draws.
Card DrawCard(uint32_t& state, float clockFace, float clockSuit);

// Three new cards from the platform's card source, or else each drawn re-seeded from the
// clock (door.randomState carries on).
Hand DealHand(Door& door);

}  // namespace zendaro
