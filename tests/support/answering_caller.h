#pragma once
// A caller who answers whatever the built door asks, as a person would, until the visit ends:
// Enter at every pause, no instructions and no past results, playable when enrolled, the
// given stored player as the opponent (the Dealer when refused), a bet of 5 `bets` times and
// then quitting, no rankings. For tests that run many visits without scripting each screen.
#include <functional>

#include "support/pty_door.h"

namespace zendaro::test {

struct AnsweringCaller {
  int bets = 3;
  int opponent = 0;        // 0: the Dealer
  int hangUpAtBet = -1;    // gone (HangUp) at this bet prompt (0 = the first); -1 never
  double promptWait = 60;  // a safety bound only
  // Runs at each bet prompt (0 = the first) before the answer, when set.
  std::function<void(int bet)> atBet;
  // Answers until the door ends (or the caller hangs up); true when it got through the game
  // to its end and the farewell, or to the planned hang-up.
  bool PlayThrough(PtyDoor& door) const;
};

}  // namespace zendaro::test
