#pragma once
// The drop files a BBS host may leave for a door, told apart by the file's name alone (any
// case): "DOOR32.SYS", "DOOR.SYS", "DORINFOn.DEF" (n the node, or none), "CHAIN.TXT", and
// anything else, read as the 128-byte PCBOARD.SYS record. Hosts on Linux write the names in
// lower case, so the case never matters.
#include <string_view>

namespace zendaro {

enum class DropFileKind {
  kPcBoard,   // the 128-byte record, read at start and written back at the end
  kDoor32,    // eleven lines; the host keeps the caller's time itself: never written back
  kDoorSys,   // 52 lines; never written back either
  kDorInfo,   // 13 lines; never written back
  kChainTxt,  // one value a line; never written back
};

// The kind for a path, from its last component; a path without one (ending in '/') and any
// name that is none of the others is a PCBOARD.SYS.
DropFileKind DropFileKindForName(std::string_view path);

}  // namespace zendaro
