// The built door on a disk that fills up under it: a small tmpfs holds the door directory,
// filled to a different level before each visit, so the room runs out at every point of a
// visit in turn (the new player's record, the log entry, the bulletins, the error log). Every
// file must be left whole or as it was, the failure reported by name with its number, the
// drop file handed back, the door ended with 0.
//
// It needs to mount a tmpfs (root); elsewhere it says so and is skipped. `make test` steps the
// fill level by 2 KiB; `make stress` (ZENDARO_STRESS=1) by 256 bytes.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <regex>
#include <string>
#include <vector>

#include "support/answering_caller.h"
#include "support/door_directory.h"
#include "support/pty_door.h"
#include "support/sample_drop_file.h"

namespace zendaro::test {
namespace {

constexpr size_t kDiskBytes = 64 * 1024;

// A tmpfs mounted over a door directory for the life of the object.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& path) : path_(path) {
    const std::string options = "size=" + std::to_string(kDiskBytes);
    mounted_ = geteuid() == 0 && ::mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

const std::string kEntry =
    "\r\nOn 06-01-1989 at 21:14:05 -\r\nBOB Jones played The Dealer for score and won $5.\r\n";
// Whether `log` is a sequence of whole entries (taken one at a time: a pattern over the
// whole file would recurse as deep as the file is long).
bool WholeEntries(const std::string& log) {
  static const std::regex entry(
      "\r\nOn \\d\\d-\\d\\d-\\d{4} at \\d\\d:\\d\\d:\\d\\d -\r\n[^\r\n]* played [^\r\n]* for "
      "score and (won|lost|tied for) \\$\\d+\\.\r\n");
  std::smatch m;
  for (size_t at = 0; at < log.size(); at += m.length(0))
    if (!std::regex_search(log.cbegin() + static_cast<std::ptrdiff_t>(at), log.cend(), m, entry,
                           std::regex_constants::match_continuous))
      return false;
  return true;
}
const std::regex kWholeErrorLog(
    "(Zendaro error \\d+ on line \\d+ at \\d\\d:\\d\\d:\\d\\d on "
    "\\d\\d-\\d\\d-\\d{4}\r\n)+");

// One visit with the log filled to `fill` bytes; -1 when the tmpfs cannot be had, else 1 when
// the visit ended in a reported failure, 0 when it went through.
int RunFilled(size_t fill) {
  DoorDirectory dir;
  SmallDisk disk(dir.path());
  if (!disk.mounted()) return -1;
  const std::string what = "log filled to " + std::to_string(fill) + " bytes";
  WriteAnnLeesVisit(dir, "blt\r\nno\r\nno\r\n",
                    "COM1 = fd:" + std::to_string(PtyDoor::kSocketFd) + "\r\n");
  std::string log;
  while (log.size() + kEntry.size() <= fill) log += kEntry;
  dir.Write("ZENDARO.LOG", log);
  const std::string logBefore = dir.Read("ZENDARO.LOG");  // what fitted
  EXPECT_TRUE(WholeEntries(logBefore)) << what << ": the filler itself did not fit";

  PtyDoor door(PtyDoor::Mode::kSocket);
  if (!door.Start(dir.path(), {"PCBOARD.SYS", "/N"}, {"PATH=/usr/bin:/bin"})) {
    ADD_FAILURE() << what << ": the door did not start";
    return 0;
  }
  AnsweringCaller caller;
  caller.bets = 1;
  caller.PlayThrough(door);
  EXPECT_EQ(door.WaitExit(60), 0) << what << "\n" << door.Output();
  EXPECT_EQ(dir.Read("PCBOARD.SYS").substr(0, 2), " 0") << what << ": not handed back";

  EXPECT_EQ(dir.Read("ZENUSERS").size() % 36, 0u) << what << ": a torn record";
  const std::string after = dir.Read("ZENDARO.LOG");
  EXPECT_EQ(after.rfind(logBefore, 0), 0u) << what << ": the log lost what it had";
  EXPECT_TRUE(WholeEntries(after)) << what << ": a torn entry";
  if (dir.Exists("DoorErro.rs!")) {
    EXPECT_TRUE(std::regex_match(dir.Read("DoorErro.rs!"), kWholeErrorLog))
        << what << ": " << dir.Read("DoorErro.rs!");
  }
  for (const auto& [name, lines] : {std::pair<std::string, long>{"blt", 17}, {"bltg", 18}}) {
    if (!dir.Exists(name)) continue;
    const std::string text = dir.Read(name);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), lines) << what << ": " << name;
  }
  const std::string& out = door.Output();
  if (out.find("Tell the SysOp") == std::string::npos) return 0;
  EXPECT_NE(out.find("Disk full\r\n"), std::string::npos) << what << "\n" << out;
  EXPECT_NE(out.find("Number 61 occurred"), std::string::npos) << what << "\n" << out;
  return 1;
}

TEST(FullDiskEndToEnd, EveryFileIsWholeOrAsItWasWhenTheDiskFills) {
  const char* stress = std::getenv("ZENDARO_STRESS");
  const size_t step = stress && *stress && std::string(stress) != "0" ? 256 : 2048;
  // Each level on a disk of its own, all at once.
  std::vector<std::future<int>> levels;
  // From plenty of room to the fullest the filler itself still fits in (the other files take
  // their pages too).
  for (size_t fill = 20 * 1024; fill <= 52 * 1024; fill += step)
    levels.push_back(std::async(std::launch::async, RunFilled, fill));
  int cases = 0, failures = 0;
  bool skipped = false;
  for (auto& level : levels) {
    const int r = level.get();
    if (r < 0) {
      skipped = true;
      continue;
    }
    ++cases;
    failures += r;
  }
  if (skipped) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  std::printf("full disk: %d fill levels, %d ended in a reported failure\n", cases, failures);
  EXPECT_GT(failures, 0) << "the disk never filled up: the levels miss the visit's writes";
  EXPECT_LT(failures, cases) << "no level left room for the visit";
}

}  // namespace
}  // namespace zendaro::test
