/*
 * Checks how a path given for the drop file, naming either a file or a directory, is turned into
 * the path as it is really spelled and the kind of file it is. A table runs LocateDropFile over an
 * in-memory file set, covering letter case, trailing slashes and which name wins when several are
 * present. Two further tests cover a directory that holds no drop file, which raises a
 * DoorFailure, and the same lookups over PosixFiles, where paths are absolute.
 */
#include "records/drop_file_finder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/failure.h"
#include "os/posix_files.h"
#include "support/door_directory.h"
#include "support/fakes.h"

namespace zendaro::test {
namespace {

// Where several spellings or numbers match equally, the expected one is the first in byte order:
// DOOR32.SYS before Door32.Sys, because 'O' sorts below 'o', and DORINFO12.DEF before
// DORINFO2.DEF, because '1' sorts below '2'.
TEST(DropFileFinder, NamesAndDirectories) {
  struct Case {
    std::vector<std::string> present;
    std::string given;
    std::string path;
    DropFileKind kind;
  } cases[] = {
      {{"PCBOARD.SYS"}, "PCBOARD.SYS", "PCBOARD.SYS", DropFileKind::kPcBoard},
      {{"PCBOARD.SYS"}, "pcboard.sys", "PCBOARD.SYS", DropFileKind::kPcBoard},
      {{"node1/PCBOARD.SYS"}, "node1/pcboard.sys", "node1/PCBOARD.SYS", DropFileKind::kPcBoard},
      {{"node1/door32.sys"}, "node1/", "node1/door32.sys", DropFileKind::kDoor32},
      {{"node1/door32.sys"}, "node1", "node1/door32.sys", DropFileKind::kDoor32},
      {{"node1/door32.sys"}, "node1//", "node1/door32.sys", DropFileKind::kDoor32},
      {{"node1/DOOR.SYS"}, "node1", "node1/DOOR.SYS", DropFileKind::kDoorSys},
      // PCBOARD.SYS first, then DOOR32.SYS, then DOOR.SYS.
      {{"n/door.sys", "n/door32.sys", "n/pcboard.sys"},
       "n",
       "n/pcboard.sys",
       DropFileKind::kPcBoard},
      {{"n/door.sys", "n/DOOR32.SYS", "n/other"}, "n/", "n/DOOR32.SYS", DropFileKind::kDoor32},
      // A file present as written is taken as written, whatever else differs only in case.
      {{"n/door32.sys", "n/DOOR32.SYS"}, "n/door32.sys", "n/door32.sys", DropFileKind::kDoor32},
      {{"n/Door32.Sys", "n/DOOR32.SYS"}, "n/door32.sys", "n/DOOR32.SYS", DropFileKind::kDoor32},
      // Any other name is a PCBOARD.SYS; a missing file stays as given, to fail when opened.
      {{"n/DROP.DAT"}, "n/drop.dat", "n/DROP.DAT", DropFileKind::kPcBoard},
      {{"n/PCBOARD.SYS"}, "n/DOOR.SYS", "n/DOOR.SYS", DropFileKind::kDoorSys},
      {{"n/PCBOARD.SYS"}, "m/PCBOARD.SYS", "m/PCBOARD.SYS", DropFileKind::kPcBoard},
      {{}, "", "", DropFileKind::kPcBoard},
      // The older hosts' files: DORINFOn.DEF (any n, any case) after DOOR.SYS, then CHAIN.TXT.
      {{"n/dorinfo1.def"}, "n", "n/dorinfo1.def", DropFileKind::kDorInfo},
      {{"n/DORINFO2.DEF", "n/DORINFO12.DEF"}, "n/", "n/DORINFO12.DEF", DropFileKind::kDorInfo},
      {{"n/DORINFO.DEF"}, "n", "n/DORINFO.DEF", DropFileKind::kDorInfo},
      {{"n/chain.txt", "n/dorinfo3.def"}, "n", "n/dorinfo3.def", DropFileKind::kDorInfo},
      {{"n/chain.txt", "n/door.sys"}, "n", "n/door.sys", DropFileKind::kDoorSys},
      {{"n/chain.txt", "n/DORINFOX.DEF"}, "n", "n/chain.txt", DropFileKind::kChainTxt},
      {{"n/CHAIN.TXT"}, "n/chain.txt", "n/CHAIN.TXT", DropFileKind::kChainTxt},
      {{"n/DorInfo4.Def"}, "n/DORINFO4.DEF", "n/DorInfo4.Def", DropFileKind::kDorInfo},
  };
  for (const Case& c : cases) {
    FakeFiles files;
    // Each file holds the same single byte, so the kind can come from the name alone and not from
    // the contents.
    for (const std::string& p : c.present) files.Put(p, "x");
    LocatedDropFile found = LocateDropFile(files, c.given);
    EXPECT_EQ(found.path, c.path) << c.given;
    EXPECT_EQ(found.kind, c.kind) << c.given;
  }
}

TEST(DropFileFinder, ADirectoryWithoutADropFileIsFileNotFound) {
  FakeFiles files;
  // Another file makes node1 a directory that exists but has nothing to offer. That differs from a
  // missing file given by name, which comes back as given and fails later, when opened.
  files.Put("node1/ZENUSERS", "");
  try {
    LocateDropFile(files, "node1/");
    FAIL() << "no failure";
  } catch (const DoorFailure& failure) {
    EXPECT_EQ(failure.code, kFileNotFound);
    // The subject keeps the caller's spelling, slash included, while the wording of the reason is
    // left free.
    EXPECT_EQ(failure.subject, "node1/");
    EXPECT_FALSE(failure.reason.empty());
  }
}

// The same over the real file system, where the root and absolute paths come in.
TEST(DropFileFinder, RealDirectories) {
  namespace fs = std::filesystem;
  DoorDirectory scratch;
  const fs::path dir = scratch.path();
  fs::create_directory(dir / "node2");
  // The unnamed stream is closed at the end of the statement, so the file is complete on disk
  // before the lookup runs.
  std::ofstream(dir / "node2" / "door32.sys") << "0\r\n";
  std::ofstream(dir / "PCBOARD.SYS") << "x";
  PosixFiles files;
  // The added slash marks a directory, and the result must still join with a single slash.
  EXPECT_EQ(LocateDropFile(files, (dir / "node2").string() + "/").path,
            (dir / "node2" / "door32.sys").string());
  EXPECT_EQ(LocateDropFile(files, (dir / "pcboard.sys").string()).path,
            (dir / "PCBOARD.SYS").string());
  EXPECT_EQ(LocateDropFile(files, (dir / "PCBOARD.SYS").string()).path,
            (dir / "PCBOARD.SYS").string());
  // A plain file and a missing name both give no list at all, which is distinct from an empty list
  // for an empty directory.
  EXPECT_FALSE(files.ListDirectory((dir / "PCBOARD.SYS").string()).has_value());
  EXPECT_FALSE(files.ListDirectory((dir / "none").string()).has_value());
}

}  // namespace
}  // namespace zendaro::test
