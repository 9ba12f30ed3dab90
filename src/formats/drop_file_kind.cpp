#include "formats/drop_file_kind.h"

#include "base/text.h"

namespace zendaro {

DropFileKind DropFileKindForName(std::string_view path) {
  size_t slash = path.rfind('/');
  std::string name = UpperCase(slash == std::string_view::npos ? path : path.substr(slash + 1));
  if (name == "DOOR32.SYS") return DropFileKind::kDoor32;
  if (name == "DOOR.SYS") return DropFileKind::kDoorSys;
  return DropFileKind::kPcBoard;
}

}  // namespace zendaro
