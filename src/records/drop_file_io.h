#pragma once
// The drop file on the disk, read at start-up and written back on the way out. Only the first
// 128 bytes are ever written, with one positioned write; the file is opened for update and
// never truncated (hosts that write a longer record keep their bytes after 128).
#include <string>

#include "formats/drop_file.h"
#include "env/files.h"

namespace zendaro {

// What a read of the drop file gives.
struct ReadDropFileRecord {
  DropFile record;
  int nodeNumber = 0;  // the extended record's node field, when the file has one
};

class DropFileStore {
 public:
  DropFileStore(Files& files, std::string path) : files_(files), path_(std::move(path)) {}

  // Reads the record (opened read only), as far as the extended record's node field. A
  // missing file fails with code 53, a file shorter than 128 bytes with code 62.
  ReadDropFileRecord Read();
  // Rewrites record 1 with `record`, in place.
  void Write(const DropFile& record);

 private:
  Files& files_;
  std::string path_;
};

}  // namespace zendaro
