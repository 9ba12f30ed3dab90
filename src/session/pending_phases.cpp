// Phases of the visit that have not been written yet. Each goes away as its module lands.
#include "game/betting.h"
#include "game/opponents.h"
#include "records/player_file.h"
#include "records/rankings.h"
#include "records/settlement.h"
#include "session/enrolment.h"
#include "session/opening_screens.h"
#include "session/drop_file_io.h"
#include "session/startup.h"

namespace zendaro {

void StartUp(Door& door) {
  door.session.DoorName = "Zendaro";
  door.session.DoorVersion = "1.0";
  door.session.MakerName = "Quillon";
  door.session.LocalMode = true;
  door.session.DisplayOn = true;
}
void ShowOpeningScreens(Door&) {}
StakeMode ChooseStake(Door&) { return StakeMode::kTime; }
void SettleGame(Door&) {}
void RankPlayers(Door&) {}
void ClosingScreen(Door&) {}
void WriteDropFile(Door&) {}

}  // namespace zendaro
