#pragma once
// Leaving the door: LeaveDoor and EndVisit are declared with the visit (session/visit.h).
// LeaveDoor writes the drop file back, bids farewell (not after F7) and goes on to EndVisit;
// EndVisit appends the error-log line of a reported failure, releases the line with DTR up
// and, when the carrier is gone (or was found gone earlier), writes the drop file back itself
// and settles an open game, then ends the visit by throwing VisitEnded{0}. Every step of the
// way out runs at most once (door.leaving): a failure that cuts the exit short and sends it
// through again only finishes the steps not yet tried. In LocalMode the line is never touched.
#include <string>

#include "door/door.h"
#include "visit/ways_out.h"

namespace zendaro {

// "morning" before 12:00:00, "afternoon" from 12:00:00 to 18:00:00, "evening" after; also
// kept in door.partOfDay.
std::string PartOfDay(Door& door);

}  // namespace zendaro
