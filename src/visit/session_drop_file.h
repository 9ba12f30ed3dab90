#pragma once
// The visit's drop file: read into the Session at start-up and handed back on the way out
// (records/drop_file_io.h does the file's part).
#include "door/door.h"

namespace zendaro {

// Reads DropFilePath into session.DropFile and session.NodeNumber (as far as the extended
// record's node field when the file has one) and sets session.DropFileRead. A missing file
// fails with code 53, a file shorter than 128 bytes with code 62; either way DropFileRead
// stays false.
void ReadDropFile(Door& door);
// Brings the display flag, first name, credit minutes and minutes remaining up to date from
// the Session and rewrites record 1; every other field goes back as read (the printer and
// page-bell flags as the SysOp left them). Does nothing when no drop file was read, and for a
// DOOR32.SYS, DOOR.SYS, DORINFOn.DEF or CHAIN.TXT, which no host reads back.
void WriteDropFile(Door& door);

}  // namespace zendaro
