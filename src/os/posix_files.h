#pragma once
// The door's files on Linux.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "env/files.h"

namespace zendaro {

// The real file system (POSIX), relative paths from the door's current directory.
class PosixFiles : public Files {
 public:
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override;
  std::optional<std::vector<std::string>> ListDirectory(const std::string& directory) override;
  void ReplaceWhole(const std::string& path, std::string_view contents) override;
  void Rename(const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) override;
  void SyncDirectory(const std::string& directory) override;
  std::optional<double> SecondsSinceWritten(const std::string& path) override;
  std::optional<std::string> WritableByOthers(const std::string& directory) override;
  void RequireWritable(const std::string& path) override;
};

}  // namespace zendaro
