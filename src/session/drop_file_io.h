#pragma once
// Reading the drop file at start-up and writing it back on the way out. Only the first 128
// bytes are ever written; the file is opened for update, never truncated.
#include <string>

#include "session/door.h"
#include "session/drop_file.h"

namespace zendaro {

// Reads DropFilePath into session.DropFile. A file shorter than 128 bytes fails with code 62.
void ReadDropFile(Door& door);
// Brings the display flag, first name, credit minutes and minutes remaining up to date from
// the Session and rewrites record 1 with one positioned write.
void WriteDropFile(Door& door);

DropFile ParseDropFile(const std::string& bytes);  // REQUIRES: at least 128 bytes
std::string EncodeDropFile(const DropFile& record);  // exactly 128 bytes

}  // namespace zendaro
