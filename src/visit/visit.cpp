#include "visit/visit.h"

#include "base/locations.h"
#include "console/output.h"
#include "game/betting.h"
#include "game/enrolment.h"
#include "game/opening_screens.h"
#include "game/opponents.h"
#include "records/player_file.h"
#include "records/rankings.h"
#include "records/settlement.h"
#include "visit/failure_handler.h"
#include "visit/startup.h"

namespace zendaro {

namespace {

void PlayTheVisit(Door& door) {
  Section section(door, location::kVisit);
  Session& s = door.session;
  StartUp(door);
  s.Game.inProgress = 0;
  s.ListFromDate.clear();
  ShowOpeningScreens(door);
  if (ChooseStake(door) == StakeMode::kTime) {
    // A Time game never touches the player file.
    BeginTimeGame(door);
  } else {
    if (auto found = FindCaller(door)) {
      LoadCallerStake(door, found->record, found->recordNumber);
    } else {
      EnrolNewPlayer(door);
    }
    ChooseOpponent(door);
  }
  BettingLoop(door);
  // The settlement may wait up to a minute for another node's lock: the end of the caller's
  // last answer goes out first. A carrier found lost here leaves before anything is settled,
  // and the carrier-dropped exit settles the game.
  FlushOutput(door);
  SettleGame(door);
  // An exit that settled the game on its way out goes on leaving; nothing more is shown.
  if (door.leaving.carrierLost || door.leaving.sysOpReturned) return;
  ClearScreen(door);
  RankingTable ranking;
  if (s.StakeMode == StakeMode::kScore) ranking = RankPlayers(door);
  ClosingScreen(door, ranking);
  LeaveDoor(door);
}

}  // namespace

void RunVisit(Door& door) {
  // Rows 24 and 25 belong to the status line from the first moment.
  door.screen().SetScrollRegion(1, 23);
  door.screen().MoveCursor(1, 1);
  try {
    PlayTheVisit(door);
  } catch (const DoorFailure& failure) {
    HandleFailure(door, failure);
  }
  EndVisit(door);
}

}  // namespace zendaro
