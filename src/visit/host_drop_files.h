#pragma once
// Taking the caller from the drop files today's hosts write (DOOR32.SYS, DOOR.SYS,
// DORINFOn.DEF, CHAIN.TXT) into the Session, the same fields PCBOARD.SYS fills, so that the
// rest of the visit does not know which file the host wrote:
//   - the caller's names: the file's full name upper-cased, cut to PCBOARD.SYS's 25 bytes,
//     split at its first space and recased as a PCBOARD.SYS full name is, with the first word
//     (cut to 15 bytes) as the first name, so the same caller finds the same player record
//     whichever file the host wrote;
//   - the time, the graphics, the node, the speed and the line (DOOR32.SYS: comm type 0 a
//     local visit, 1 or 2 the inherited descriptor, a handle of -1 standard input and output;
//     DOOR.SYS and DORINFOn.DEF: "COM0" local, else the port; CHAIN.TXT: remote or not, and
//     its COM port);
//   - what the file lacks: display on, printer and page bell off, no credit minutes, the
//     logon time the time the door started; the statistics show no download allowance.
// None of these files goes back to the host, so time stakes are never offered with them: a
// game for minutes could never pay the caller.
#include "door/door.h"
#include "formats/chain_txt.h"
#include "formats/door32_sys.h"
#include "formats/door_sys.h"
#include "formats/dorinfo_def.h"

namespace zendaro {

void TakeDoor32Sys(Door& door, const Door32Sys& file);
void TakeDoorSys(Door& door, const DoorSys& file);
// `node` is the one the file's name gives (DorInfoNodeFromName).
void TakeDorInfoDef(Door& door, const DorInfoDef& file, int node);
void TakeChainTxt(Door& door, const ChainTxt& file);

// The caller's names from the two PCBOARD.SYS name fields (first name, full name) as read:
// CallerFirstName (upper-cased), CallerLastName, CallerName and EnterKeyText.
void TakeCallerNames(Door& door, const std::string& firstNameField,
                     const std::string& fullNameField);

}  // namespace zendaro
