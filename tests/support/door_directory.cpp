/*
 * Wraps a real directory, either a fresh one under /tmp or a given path, with whole-file reads and
 * writes relative to it. The Ending chosen at construction decides whether the destructor deletes
 * the tree.
 */
#include "support/door_directory.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zendaro::test {

namespace fs = std::filesystem;

DoorDirectory::DoorDirectory() {
  // A writable array, since mkdtemp replaces the X's in place; path_ must be set from it after the
  // call.
  char name[] = "/tmp/zendaro-e2e-XXXXXX";
  // A test without its directory would write wherever it was run: it fails here instead.
  if (::mkdtemp(name) == nullptr) throw std::runtime_error("no scratch directory under /tmp");
  path_ = name;
}

DoorDirectory::DoorDirectory(const std::string& path, Ending ending)
    : path_(path), ending_(ending) {
  std::error_code ignored;
  fs::create_directories(path_, ignored);
}

DoorDirectory::~DoorDirectory() {
  if (ending_ == kLeave) return;
  // The error_code form reports failure without throwing, and an exception leaving a destructor
  // would end the test program.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void DoorDirectory::Write(const std::string& file, const std::string& bytes) const {
  std::error_code ignored;
  fs::create_directories((path_ / file).parent_path(), ignored);
  std::ofstream(path_ / file, std::ios::binary) << bytes;
}

std::string DoorDirectory::Read(const std::string& file) const {
  std::ifstream in(path_ / file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool DoorDirectory::Exists(const std::string& file) const {
  return fs::exists(path_ / file);
}

std::map<std::string, std::string> DoorDirectory::Snapshot() const {
  std::map<std::string, std::string> entries;
  // Directories are entries too, so an empty one that appears or goes also changes the snapshot.
  for (const auto& entry : fs::recursive_directory_iterator(path_)) {
    const std::string name = fs::relative(entry.path(), path_).string();
    entries[name] = entry.is_regular_file() ? Read(name) : "(not a regular file)";
  }
  return entries;
}

}  // namespace zendaro::test
