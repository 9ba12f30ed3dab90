#include "support/answering_caller.h"

#include <string>
#include <vector>

namespace zendaro::test {

bool AnsweringCaller::PlayThrough(PtyDoor& door) const {
  const std::vector<std::string> prompts = {") to continue? ", "=no? ", "=yes? ", "=9? ", "=0? ",
                                            "=quit? ",         "=all? "};
  int betPrompts = 0, opponentTries = 0;
  bool through = false;
  for (;;) {
    std::string before;
    const int p = door.ExpectAny(prompts, promptWait, &before);
    // A game may also end before the planned bets (a side broke): the farewell tells.
    if (p < 0) return through || door.Output().find("Returning to ") != std::string::npos;
    const std::string& prompt = prompts[p];
    std::string reply;
    if (prompt == "=no? ") {
      // No instructions; yes to a third card and to being sure of quitting.
      reply = before.find("instructions") != std::string::npos ? "" : "y";
    } else if (prompt == "=yes? ") {
      reply = before.find("vice versa") != std::string::npos ? "" : "n";
    } else if (prompt == "=0? ") {
      reply = opponentTries++ == 0 ? std::to_string(opponent) : "0";
    } else if (prompt == "=quit? ") {
      if (atBet) atBet(betPrompts);
      if (betPrompts == hangUpAtBet) {
        door.HangUp();
        return true;
      }
      reply = betPrompts++ < bets ? "5" : "";
      if (betPrompts > bets) through = true;
    }
    door.Send(reply + "\r");
  }
}

}  // namespace zendaro::test
