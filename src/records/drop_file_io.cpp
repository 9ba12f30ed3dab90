#include "records/drop_file_io.h"

#include "base/failure.h"

namespace zendaro {

ReadDropFileRecord DropFileStore::Read() {
  std::string bytes;
  {
    auto file = files_.Open(path_, OpenMode::kRead);
    // As far as the extended record's node field, for a host that writes one.
    bytes = file->ReadAt(0, kExtendedNodeEnd);
  }
  if (bytes.size() < kDropFileSize)
    throw DoorFailure(kInputPastEnd, path_,
                      "shorter than the " + std::to_string(kDropFileSize) + " bytes of a drop file");
  return {ParseDropFile(bytes), DropFileNodeNumber(bytes)};
}

void DropFileStore::Write(const DropFile& record) {
  auto file = files_.Open(path_, OpenMode::kReadWrite);
  file->WriteAt(0, EncodeDropFile(record));
}

}  // namespace zendaro
