#pragma once
// Start-up: the door's identity, the SysOp's keys, the configuration "ZENDARO", the command
// line, the drop file and what follows from it, the installation settings, the caller's line
// and, with CallerCharset = auto, the question to the caller's terminal (charset_probe.h).
#include <string>

#include "door/door.h"

namespace zendaro {

// The configuration "ZENDARO": the bulletin path ("none" for none, in any case), whether time
// stakes are offered and whether a playable caller is required. A missing file is failure
// 53, fewer than three lines 62.
struct DoorConfiguration {
  std::string bulletinPath;
  bool offerTimeStakes = false;
  bool requirePlayable = false;
};
DoorConfiguration ReadDoorConfiguration(Files& files);
// The same into the Session: BulletinPath, OfferTimeStakes and RequirePlayable.
void ReadConfiguration(Door& door);

// Fills the Session. A remote visit on a port other than COM1/COM2 ends here as a failure
// (VisitEnding{kFailure}, its line in the error log); a local visit without a terminal ends
// at once (VisitEnding{kFinished}).
void StartUp(Door& door);

}  // namespace zendaro
