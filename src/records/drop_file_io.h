#pragma once
// Reading the drop file at start-up and writing it back on the way out. Only the first 128
// bytes are ever written, with one positioned write; the file is opened for update and never
// truncated (hosts that write a longer record keep their bytes after 128).
#include "door/door.h"
#include "formats/drop_file.h"

namespace zendaro {

// Reads DropFilePath (read only) into session.DropFile and session.NodeNumber (as far as the
// extended record's node field when the file has one) and sets session.DropFileRead. A missing
// file fails with code 53, a file shorter than 128 bytes with code 62; either way DropFileRead
// stays false.
void ReadDropFile(Door& door);
// Brings the display flag, first name, credit minutes and minutes remaining up to date from
// the Session and rewrites record 1; every other field goes back as read (the printer and
// page-bell flags as the SysOp left them). Does nothing when no drop file was read, and for a
// DOOR32.SYS, DOOR.SYS, DORINFOn.DEF or CHAIN.TXT, which no host reads back.
void WriteDropFile(Door& door);

}  // namespace zendaro
