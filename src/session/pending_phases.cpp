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

}  // namespace zendaro
