/*
 * Picks the kind by comparing the upper-cased last path component with the fixed names, leaving
 * the numbered form to DorInfoNodeFromName.
 */
#include "formats/drop_file_kind.h"

#include "base/text.h"
#include "formats/dorinfo_def.h"

namespace zendaro {

DropFileKind DropFileKindForName(std::string_view path) {
  size_t slash = path.rfind('/');
  std::string name = UpperCase(slash == std::string_view::npos ? path : path.substr(slash + 1));
  if (name == "DOOR32.SYS") return DropFileKind::kDoor32;
  if (name == "DOOR.SYS") return DropFileKind::kDoorSys;
  if (name == "CHAIN.TXT") return DropFileKind::kChainTxt;
  // Tests that a node came back, not its value, so "DORINFO.DEF" with node 0 matches.
  if (DorInfoNodeFromName(name)) return DropFileKind::kDorInfo;
  return DropFileKind::kPcBoard;
}

}  // namespace zendaro
