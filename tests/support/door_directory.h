#pragma once
// A scratch directory on the real file system, made empty under /tmp and removed with
// everything in it when the object goes, whatever the test did: the door directory of a run
// of the built door, or any directory a test of the real files, sockets or tools needs.
#include <filesystem>
#include <map>
#include <string>

#include "support/sample_drop_file.h"

namespace zendaro::test {

class DoorDirectory {
 public:
  DoorDirectory();
  // `path` itself, made when missing (say on a mount the test was given). A directory that
  // several DoorDirectory objects share is removed by one of them alone.
  enum Ending { kRemoveAtEnd, kLeave };
  DoorDirectory(const std::string& path, Ending ending);
  ~DoorDirectory();
  DoorDirectory(const DoorDirectory&) = delete;
  DoorDirectory& operator=(const DoorDirectory&) = delete;

  // `file` may name subdirectories ("node1/door32.sys"); they are made as needed.
  void Write(const std::string& file, const std::string& bytes) const;
  // "" when the file is missing.
  std::string Read(const std::string& file) const;
  bool Exists(const std::string& file) const;
  std::string path() const { return path_.string(); }
  // Every entry below the directory (relative path) with its contents, so that a test can
  // show that nothing was created, removed or changed.
  std::map<std::string, std::string> Snapshot() const;

 private:
  std::filesystem::path path_;
  Ending ending_ = kRemoveAtEnd;
};

// The three files a visit of the end-to-end tests' caller starts from: the configuration
// "ZENDARO" (`configuration`, its three lines), the settings "ZENDARO.INI" (`settings`) and
// ANN LEE's PCBOARD.SYS.
inline void WriteAnnLeesVisit(const DoorDirectory& dir, const std::string& configuration,
                              const std::string& settings) {
  dir.Write("ZENDARO", configuration);
  dir.Write("ZENDARO.INI", settings);
  dir.Write("PCBOARD.SYS", AnnLeeDropFile());
}

}  // namespace zendaro::test
