#pragma once
// Where the drop file is. Hosts on Linux write it in lower case ("door32.sys") into a node
// directory, and SysOps name either the file or the directory on the command line, so:
//   - a path naming a directory (with or without a trailing '/') means the first of
//     PCBOARD.SYS, DOOR32.SYS, DOOR.SYS, DORINFOn.DEF and CHAIN.TXT found in it, names
//     compared without regard to case;
//   - a file that does not exist as written is looked for in its directory without regard to
//     case ("pcboard.sys" finds "PCBOARD.SYS");
//   - the kind of drop file follows from the name found (DropFileKindForName).
// A file not found at all is left to fail where it is opened, as any missing drop file does.
#include <string>

#include "env/files.h"
#include "formats/drop_file_kind.h"

namespace zendaro {

struct LocatedDropFile {
  std::string path;
  DropFileKind kind = DropFileKind::kPcBoard;
};

// Throws DoorFailure(kFileNotFound) naming the directory when a directory holds none of
// them. Never throws otherwise.
LocatedDropFile LocateDropFile(Files& files, const std::string& given);

}  // namespace zendaro
