#pragma once
// Shared by the game tests: stacked cards, the caller's text without colours, and the caller's
// screen rebuilt cell by cell from what reached the line.
#include <deque>
#include <string>
#include <vector>

#include "console/output.h"
#include "game/cards.h"
#include "screen/local_screen.h"
#include "support/door_fixture.h"

namespace zendaro::test {

// A card of the given face (index of the face table) in Spades.
inline Card FaceCard(int face) {
  return Card{std::string(FaceText(face)) + "Spades", FaceValue(face)};
}

// A card worth `value` (0 to 9): a ten for 0, the numbered faces otherwise.
inline Card CardWorth(int value) {
  return FaceCard(value == 0 ? 10 : value == 1 ? 1 : value);
}

inline Hand HandOf(int a, int b, int c = 0) {
  return Hand{CardWorth(a), CardWorth(b), CardWorth(c)};
}

// Deals the stacked hands in order (then tens and tens); counts the deals. Must remain live
// while the door deals from it.
struct StackedDeck : CardSource {
  explicit StackedDeck(Door& door, std::vector<Hand> hands) : hands(hands.begin(), hands.end()) {
    door.platform.cards = this;
  }
  Hand Deal() override {
    ++deals;
    Hand hand = hands.empty() ? HandOf(0, 0) : hands.front();
    if (!hands.empty()) hands.pop_front();
    return hand;
  }
  std::deque<Hand> hands;
  int deals = 0;
};

// The caller's bytes with the colour sequences taken out.
inline std::string Plain(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b') {
      size_t end = bytes.find('m', i);
      if (end == std::string::npos) break;
      i = end;
      continue;
    }
    out.push_back(bytes[i]);
  }
  return out;
}

// The caller's screen after `bytes` (from the last form feed on): each cell with the PC
// attribute of the colour sequence in force.
inline LocalScreen CallerScreen(const std::string& bytes) {
  LocalScreen screen;
  screen.SetScrollRegion(1, 25);
  size_t from = bytes.rfind('\f');
  from = from == std::string::npos ? 0 : from + 1;
  const Colour colours[] = {Colour::Blue,      Colour::Green,    Colour::Cyan,     Colour::Red,
                            Colour::Magenta,   Colour::Yellow,   Colour::White,    Colour::Brown,
                            Colour::DarkGreen, Colour::DarkCyan, Colour::DarkBlue, Colour::Normal};
  for (size_t i = from; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b') {
      size_t end = bytes.find('m', i);
      const std::string seq = bytes.substr(i + 1, end - i);
      for (Colour c : colours)
        if (ColourSequence(c) == seq) screen.SetAttribute(ColourAttribute(c));
      i = end;
      continue;
    }
    if (bytes[i] == '\a') continue;
    screen.Write(std::string(1, bytes[i]));
  }
  return screen;
}

inline unsigned char Attr(Colour c) {
  return ColourAttribute(c);
}

}  // namespace zendaro::test
