// Phases of the visit that have not been written yet. Each goes away as its module lands.
#include "game/betting.h"
#include "game/opponents.h"
#include "records/player_file.h"
#include "records/rankings.h"
#include "records/settlement.h"
#include "services/sysop_keys.h"
#include "session/enrolment.h"
#include "session/opening_screens.h"

namespace zendaro {

void BindSysOpKeys(Door&) {}
void EnrolNewPlayer(Door&) {}
void BeginTimeGame(Door& door) { door.session.StakeMode = StakeMode::kTime; }
void LoadCallerStake(Door&, const PlayerRecord&, int) {}
void BettingLoop(Door&) {}
void ChooseOpponent(Door&) {}
void ShowOpponentList(Door&) {}
void SetDealerOpponent(Door&) {}

}  // namespace zendaro
