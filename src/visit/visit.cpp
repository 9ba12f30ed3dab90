#include "visit/visit.h"

#include "base/locations.h"
#include "console/output.h"
#include "game/betting.h"
#include "game/enrolment.h"
#include "game/opening_screens.h"
#include "game/opponents.h"
#include "game/rankings.h"
#include "game/settlement.h"
#include "game/visit_records.h"
#include "visit/failure_handler.h"
#include "visit/startup.h"
#include "visit/ways_out.h"

namespace zendaro {

namespace {

void PlayTheVisit(Door& door) {
  Section section(door, location::kVisit);
  Session& s = door.session;
  StartUp(door);
  s.Game.inProgress = false;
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
  // A commit point: a caller found gone here leaves, and the carrier-dropped steps settle the
  // game. The settlement may also wait up to a minute for another node's lock, and the end of
  // the caller's last answer has gone out first.
  CommitPoint(door);
  SettleGame(door);
  ClearScreen(door);
  RankingTable ranking;
  if (s.StakeMode == StakeMode::kScore) ranking = RankPlayers(door);
  ClosingScreen(door, ranking);
}

}  // namespace

void RunVisit(Door& door) {
  // Rows 24 and 25 belong to the status line from the first moment.
  door.screen().SetScrollRegion(1, 23);
  door.screen().MoveCursor(1, 1);
  EndReason reason = EndReason::kFinished;
  try {
    try {
      PlayTheVisit(door);
    } catch (const DoorFailure& failure) {
      HandleFailure(door, failure);
    }
  } catch (const VisitEnding& ending) {
    reason = ending.reason;
  }
  TakeWayOut(door, reason);
}

}  // namespace zendaro
