// One contract for the door's files, run against the real file system and against the fake
// the other tests rely on.
#include "env/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/text.h"
#include "os/errno_codes.h"
#include "os/posix_files.h"
#include "records/line_reader.h"
#include "support/door_directory.h"
#include "support/failure_code.h"
#include "support/fakes.h"

namespace zendaro {
namespace {

struct RealFiles {
  std::string Path(const std::string& name) const { return dir + "/" + name; }
  PosixFiles files;
  test::DoorDirectory scratch;
  std::string dir = scratch.path();
};

struct FakeFilesEnv {
  std::string Path(const std::string& name) const { return "door/" + name; }
  test::FakeFiles files;
};

template <typename Env>
class FilesContract : public ::testing::Test {
 protected:
  Files& files() { return env_.files; }
  std::string Path(const std::string& name) { return env_.Path(name); }
  void Make(const std::string& name, const std::string& contents) {
    files().Open(Path(name), OpenMode::kReplace)->Append(contents);
  }
  std::string Contents(const std::string& name) { return ReadWholeFile(files(), Path(name)); }
  Env env_;
};

using Envs = ::testing::Types<RealFiles, FakeFilesEnv>;
TYPED_TEST_SUITE(FilesContract, Envs);

TYPED_TEST(FilesContract, MissingFileIsCode53ForModesThatNeedIt) {
  for (OpenMode mode : {OpenMode::kRead, OpenMode::kReadWrite}) {
    EXPECT_EQ(test::FailureCodeOf([&] { this->files().Open(this->Path("NONE"), mode); }),
              kFileNotFound);
  }
  for (OpenMode mode : {OpenMode::kReadWriteCreate, OpenMode::kAppend, OpenMode::kReplace}) {
    std::string name = "NEW" + std::to_string(static_cast<int>(mode));
    auto f = this->files().Open(this->Path(name), mode);
    EXPECT_EQ(f->Length(), 0u);
    f.reset();
    EXPECT_EQ(this->Contents(name), "");
  }
  EXPECT_EQ(test::FailureCodeOf([&] { this->files().Open("", OpenMode::kRead); }), kFileNotFound);
}

TYPED_TEST(FilesContract, ReadsAndWritesAtOffsets) {
  auto f = this->files().Open(this->Path("REC"), OpenMode::kReadWriteCreate);
  f->WriteAt(0, "aaaa");
  f->WriteAt(8, "cccc");  // past the end: the gap reads as zero bytes
  f->WriteAt(4, "bbbb");
  EXPECT_EQ(f->Length(), 12u);
  EXPECT_EQ(f->ReadAt(2, 4), "aabb");
  EXPECT_EQ(f->ReadAt(10, 8), "cc");  // short only at the end
  EXPECT_EQ(f->ReadAt(12, 4), "");
  EXPECT_EQ(f->ReadAt(40, 4), "");
  f->WriteAt(2, std::string("\0\xff", 2));
  EXPECT_EQ(f->ReadAt(0, 4), std::string("aa\0\xff", 4));

  auto g = this->files().Open(this->Path("GAP"), OpenMode::kReadWriteCreate);
  g->WriteAt(3, "x");
  EXPECT_EQ(g->ReadAt(0, 4), std::string("\0\0\0x", 4));
}

TYPED_TEST(FilesContract, AppendGoesToTheEndInEveryWritableMode) {
  this->Make("LOG", "one\r\n");
  {
    auto f = this->files().Open(this->Path("LOG"), OpenMode::kAppend);
    f->Append("two\r\n");
    f->WriteAt(0, "three\r\n");  // an append-mode file writes at the end whatever the offset
  }
  EXPECT_EQ(this->Contents("LOG"), "one\r\ntwo\r\nthree\r\n");
  {
    auto f = this->files().Open(this->Path("LOG"), OpenMode::kReadWrite);
    f->Append("four\r\n");
  }
  EXPECT_EQ(this->Contents("LOG"), "one\r\ntwo\r\nthree\r\nfour\r\n");
}

TYPED_TEST(FilesContract, ReplaceTruncatesAndReadWriteNever) {
  this->Make("F", "0123456789");
  this->files().Open(this->Path("F"), OpenMode::kReadWrite)->WriteAt(0, "ab");
  EXPECT_EQ(this->Contents("F"), "ab23456789");
  this->files().Open(this->Path("F"), OpenMode::kReadWriteCreate)->WriteAt(9, "Z");
  EXPECT_EQ(this->Contents("F"), "ab2345678Z");
  this->files().Open(this->Path("F"), OpenMode::kRead);
  EXPECT_EQ(this->Contents("F"), "ab2345678Z");
  this->files().Open(this->Path("F"), OpenMode::kReplace)->Append("new");
  EXPECT_EQ(this->Contents("F"), "new");
}

TYPED_TEST(FilesContract, ModesRefuseWhatTheyDoNotAllow) {
  this->Make("F", "data");
  auto r = this->files().Open(this->Path("F"), OpenMode::kRead);
  EXPECT_EQ(test::FailureCodeOf([&] { r->WriteAt(0, "x"); }), kBadFileNameOrNumber);
  EXPECT_EQ(test::FailureCodeOf([&] { r->Append("x"); }), kBadFileNameOrNumber);
  auto w = this->files().Open(this->Path("G"), OpenMode::kReplace);
  EXPECT_EQ(test::FailureCodeOf([&] { w->ReadAt(0, 1); }), kBadFileNameOrNumber);
  EXPECT_EQ(this->Contents("F"), "data");
}

TYPED_TEST(FilesContract, LockBelongsToTheOpenFile) {
  this->Make("USERS", std::string(36 * 3, ' '));
  auto a = this->files().Open(this->Path("USERS"), OpenMode::kReadWrite);
  auto b = this->files().Open(this->Path("USERS"), OpenMode::kReadWrite);
  ASSERT_TRUE(a->TryLock(36, 36));
  EXPECT_TRUE(a->TryLock(36, 36)) << "the holder may take its own lock again";
  EXPECT_FALSE(b->TryLock(36, 36));
  EXPECT_FALSE(b->TryLock(40, 4)) << "any overlap is refused";
  EXPECT_FALSE(b->TryLock(0, 37));
  EXPECT_TRUE(b->TryLock(0, 36)) << "a neighbouring record is free";
  b->Unlock(0, 36);

  // Closing some other open file of the same path leaves the lock alone.
  this->files().Open(this->Path("USERS"), OpenMode::kRead).reset();
  EXPECT_FALSE(b->TryLock(36, 36));

  a->Unlock(36, 36);
  EXPECT_TRUE(b->TryLock(36, 36));
  EXPECT_FALSE(a->TryLock(36, 36));
  b.reset();  // closing the holder releases its locks
  EXPECT_TRUE(a->TryLock(36, 36));
}

// The real file system alone: what the fake does not model.
TEST(PosixFilesTest, ErrorsBecomeTheirCodes) {
  RealFiles env;
  PosixFiles files;
  auto code = [&](const std::string& path, OpenMode mode) {
    return test::FailureCodeOf([&] { files.Open(path, mode); });
  };
  EXPECT_EQ(code(env.Path("nodir/FILE"), OpenMode::kReplace), kPathNotFound);
  EXPECT_EQ(code(env.Path("FILE"), OpenMode::kRead), kFileNotFound);
  files.Open(env.Path("plain"), OpenMode::kReplace);
  EXPECT_EQ(code(env.Path("plain/FILE"), OpenMode::kRead), kPathNotFound);
  EXPECT_EQ(code(env.dir, OpenMode::kRead), kPathFileAccessError);
  EXPECT_EQ(code(env.Path(std::string(300, 'n')), OpenMode::kReplace), kBadFileName);
  if (geteuid() != 0) {
    files.Open(env.Path("locked"), OpenMode::kReplace);
    chmod(env.Path("locked").c_str(), 0);
    EXPECT_EQ(code(env.Path("locked"), OpenMode::kRead), kPermissionDenied);
  }
}

// Whatever the chunk size, the lines come out as splitting the whole text gives them: line
// ends of every kind, a CR LF torn between two chunks, a last line without an end, lines
// longer than a chunk.
TEST(LineReaderTest, SameLinesAsSplittingTheWholeText) {
  const std::string texts[] = {
      "",
      "\r\n",
      "one",
      "one\r\ntwo\r\n",
      "one\rtwo\nthree\r\n\r\nfour",
      "\n\n\r\r\n\r",
      "a\r\r\nb\n\rc",
      "On 12-20-2026 at 10:00:00\r\nJOHN Smith won $ 5\r\n" + std::string(700, 'x') + "\rend",
      std::string(300, '\r') + std::string(300, '\n') + "tail",
  };
  for (const std::string& text : texts) {
    const std::vector<std::string> expected = SplitLines(text);
    for (size_t chunk : {1u, 2u, 3u, 7u, 64u, 4096u}) {
      test::FakeFiles files;
      files.Put("log", text);
      auto file = files.Open("log", OpenMode::kRead);
      LineReader reader(*file, chunk);
      std::vector<std::string> got;
      for (std::string_view line; reader.Next(&line);) got.emplace_back(line);
      EXPECT_EQ(got, expected) << "chunk " << chunk << ", text of " << text.size() << " bytes";
      std::string_view after;
      EXPECT_FALSE(reader.Next(&after));
    }
  }
}

// A disk that fills up in the middle of a write, made by a file-size limit in a child process
// (any write past `limit` bytes stops short there, then fails): what the write added goes
// again, so the file is as it was or whole.
TEST(PosixFilesTest, AWriteThatFillsTheDiskLeavesTheFileAsItWas) {
  struct Case {
    const char* what;
    const char* existing;  // nullptr: no file
    OpenMode mode;
    bool append;  // else a positioned write at byte `at`
    uint64_t at;
    long limit;
    int expectCode;
    const char* expectContents;  // nullptr: no file
  };
  const std::string entry = "\r\nOn 12-20-2026 at 10:00:00 -\r\nJOHN Smith played ...\r\n";
  static const std::string records(100, 'r');
  const Case cases[] = {
      {"log entry torn at the limit", "0123456789", OpenMode::kAppend, true, 0, 30, kDiskFull,
       "0123456789"},
      {"log entry that fits", "0123456789", OpenMode::kAppend, true, 0, 1000, 0, nullptr},
      {"first entry of a new log", nullptr, OpenMode::kAppend, true, 0, 0, kDiskFull, nullptr},
      {"new record torn at the limit", "0123456789", OpenMode::kReadWrite, true, 0, 30, kDiskFull,
       "0123456789"},
      {"record past the end torn", records.c_str(), OpenMode::kReadWrite, false, 80, 110, kDiskFull,
       records.c_str()},
      {"record rewritten in place", records.c_str(), OpenMode::kReadWrite, false, 36, 100, 0,
       nullptr},
  };
  for (const Case& c : cases) {
    RealFiles env;
    const std::string path = env.Path("FILE");
    PosixFiles files;
    if (c.existing) files.Open(path, OpenMode::kReplace)->Append(c.existing);
    const bool atEnd = c.append;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit = {static_cast<rlim_t>(c.limit), static_cast<rlim_t>(c.limit)};
      setrlimit(RLIMIT_FSIZE, &limit);
      int code = 0;
      try {
        auto file = files.Open(path, c.mode);
        if (atEnd)
          file->Append(entry);
        else
          file->WriteAt(c.at, entry);
      } catch (const DoorFailure& failure) {
        code = failure.code;
      }
      _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << c.what;
    EXPECT_EQ(WEXITSTATUS(status), c.expectCode) << c.what;
    std::string expected;
    if (c.expectCode == 0) {
      expected = c.existing ? c.existing : "";
      if (atEnd)
        expected += entry;
      else
        expected.replace(c.at, entry.size(), entry);
    } else if (c.expectContents) {
      expected = c.expectContents;
    }
    const bool expectFile = c.expectCode == 0 || c.expectContents != nullptr;
    EXPECT_EQ(std::filesystem::exists(path), expectFile) << c.what;
    if (expectFile) {
      EXPECT_EQ(ReadWholeFile(files, path), expected) << c.what;
    }
  }
}

TYPED_TEST(FilesContract, ReplaceWholeSwapsInTheNewFile) {
  this->Make("BLT", "old bulletin, longer than the new one");
  auto reader = this->files().Open(this->Path("BLT"), OpenMode::kRead);
  this->files().ReplaceWhole(this->Path("BLT"), "new");
  EXPECT_EQ(this->Contents("BLT"), "new");
  // One already reading goes on with the old file to its end.
  EXPECT_EQ(reader->ReadAt(0, 100), "old bulletin, longer than the new one");
  this->files().ReplaceWhole(this->Path("FRESH"), "first");
  EXPECT_EQ(this->Contents("FRESH"), "first");
  EXPECT_EQ(test::FailureCodeOf([&] { this->files().ReplaceWhole("", "x"); }), kFileNotFound);
}

TEST(PosixFilesTest, ReplaceWholeKeepsThePermissionsAndLeavesNothingBeside) {
  RealFiles env;
  PosixFiles files;
  files.Open(env.Path("blt5"), OpenMode::kReplace)->Append("old");
  chmod(env.Path("blt5").c_str(), 0640);
  files.ReplaceWhole(env.Path("blt5"), "new");
  struct stat st;
  ASSERT_EQ(stat(env.Path("blt5").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(*files.ListDirectory(env.dir), std::vector<std::string>{"blt5"});
  try {
    files.ReplaceWhole(env.Path("nodir/blt5"), "x");
    ADD_FAILURE() << "no failure";
  } catch (const DoorFailure& failure) {
    EXPECT_EQ(failure.code, kPathNotFound);
  }

  // No room for the new bulletin: the old one stays whole and no temporary is left.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {8, 8};
    setrlimit(RLIMIT_FSIZE, &limit);
    int code = 0;
    try {
      files.ReplaceWhole(env.Path("blt5"), "a bulletin far longer than eight bytes");
    } catch (const DoorFailure& failure) {
      code = failure.code;
    }
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), kDiskFull);
  EXPECT_EQ(ReadWholeFile(files, env.Path("blt5")), "new");
  EXPECT_EQ(*files.ListDirectory(env.dir), std::vector<std::string>{"blt5"});
}

// A name someone planted as a link to nowhere is never created through: the link's target
// stays absent and the open is refused (75). A link to a file that exists (the SysOp's own,
// made before the first visit) is still followed.
TEST(PosixFilesTest, NewFilesAreNeverCreatedThroughALink) {
  RealFiles env;
  for (OpenMode mode :
       {OpenMode::kReadWriteCreate, OpenMode::kAppend, OpenMode::kReplace, OpenMode::kCreateNew}) {
    SCOPED_TRACE(static_cast<int>(mode));
    const std::string link = env.Path("planted"), target = env.Path("elsewhere");
    std::filesystem::remove(link);
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    try {
      env.files.Open(link, mode)->Append("x");
      ADD_FAILURE() << "created through the link";
    } catch (const DoorFailure& failure) {
      EXPECT_EQ(failure.code, kPathFileAccessError);
    }
    EXPECT_FALSE(std::filesystem::exists(target));
  }
  const std::string kept = env.Path("kept"), link = env.Path("ZENDARO.LOG");
  env.files.Open(kept, OpenMode::kReplace)->Append("old ");
  ASSERT_EQ(symlink(kept.c_str(), link.c_str()), 0);
  env.files.Open(link, OpenMode::kAppend)->Append("entry");
  EXPECT_EQ(ReadWholeFile(env.files, kept), "old entry");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  // Made here and now: never an existing name, a file or a link to one.
  EXPECT_THROW(env.files.Open(link, OpenMode::kCreateNew), DoorFailure);
  EXPECT_THROW(env.files.Open(kept, OpenMode::kCreateNew), DoorFailure);
}

// A replacing bulletin takes the old file's mode without setuid, setgid or write for everyone;
// a first one gets 0644 under the umask.
TEST(PosixFilesTest, AReplacedFileNeverTakesSetIdOrWorldWriteBits) {
  struct Case {
    mode_t old;  // 0: no old file
    mode_t want;
  };
  const mode_t mask = umask(022);
  for (const Case& c : {Case{04755, 0755}, Case{02775, 0775}, Case{06777, 0775}, Case{0666, 0664},
                        Case{0600, 0600}, Case{0, 0644}}) {
    SCOPED_TRACE(c.old);
    RealFiles env;
    const std::string path = env.Path("blt5");
    if (c.old) {
      env.files.Open(path, OpenMode::kReplace)->Append("old");
      ASSERT_EQ(chmod(path.c_str(), c.old), 0);
    }
    env.files.ReplaceWhole(path, "new");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.want);
    EXPECT_EQ(ReadWholeFile(env.files, path), "new");
  }
  umask(mask);
}

// Temporary files of a replacement that a killed writer left are removed by the next
// replacement of the same file once they are a minute old and nobody holds them; a live
// writer's, a young one and other names stay.
TEST(PosixFilesTest, ReplacingRemovesTheTemporariesADeadWriterLeft) {
  RealFiles env;
  auto make = [&](const std::string& name, double age) {
    env.files.Open(env.Path(name), OpenMode::kReplace)->Append("torn");
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= static_cast<time_t>(age);
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, env.Path(name).c_str(), times, 0), 0);
  };
  make("blt5.Ab12Cd", 120);   // left by a writer killed two minutes ago
  make("blt5.Ef34Gh", 5);     // a writer at work a moment ago
  make("blt5.Ij56Kl", 120);   // old, but its writer still holds it
  make("blt5.notmine", 120);  // not a temporary of this file
  make("blt5g.Mn78Op", 120);  // the colour bulletin's: removed when that one is replaced
  auto holder = env.files.Open(env.Path("blt5.Ij56Kl"), OpenMode::kReadWrite);
  ASSERT_TRUE(holder->TryLock(0, 0));
  env.files.ReplaceWhole(env.Path("blt5"), "bulletin");
  auto names = *env.files.ListDirectory(env.dir);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"blt5", "blt5.Ef34Gh", "blt5.Ij56Kl", "blt5.notmine",
                                             "blt5g.Mn78Op"}));
  env.files.ReplaceWhole(env.Path("blt5g"), "bulletin");
  EXPECT_FALSE(std::filesystem::exists(env.Path("blt5g.Mn78Op")));
}

TEST(PosixFilesTest, DirectoriesOthersMayWriteAreTold) {
  RealFiles env;
  ASSERT_EQ(chmod(env.dir.c_str(), 0755), 0);
  EXPECT_EQ(env.files.WritableByOthers(env.dir), std::nullopt);
  ASSERT_EQ(chmod(env.dir.c_str(), 0777), 0);
  EXPECT_EQ(env.files.WritableByOthers(env.dir), "everyone may write in it");
  ASSERT_EQ(chmod(env.dir.c_str(), 01777), 0);
  EXPECT_EQ(env.files.WritableByOthers(env.dir), "everyone may write in it");
  ASSERT_EQ(chmod(env.dir.c_str(), 0700), 0);
  EXPECT_EQ(env.files.WritableByOthers(env.dir), std::nullopt);
  EXPECT_EQ(env.files.WritableByOthers(env.Path("missing")), std::nullopt);
}

// Linked() tells a file still named from one removed under it (how a journal's reader knows
// its writer finished it).
TEST(FilesContractTest, LinkedUntilRemovedAndRenameMovesTheName) {
  RealFiles real;
  test::FakeFiles fake;
  for (auto [files, dir] : {std::pair<Files*, std::string>{&real.files, real.dir + "/"},
                            std::pair<Files*, std::string>{&fake, ""}}) {
    auto f = files->Open(dir + "a", OpenMode::kCreateNew);
    f->WriteAt(0, "journal");
    f->Sync();
    EXPECT_TRUE(f->Linked());
    files->Rename(dir + "a", dir + "b");
    EXPECT_TRUE(f->Linked());
    EXPECT_EQ(ReadWholeFile(*files, dir + "b"), "journal");
    files->Remove(dir + "b");
    EXPECT_FALSE(f->Linked());
    EXPECT_EQ(f->ReadAt(0, 7), "journal");
    files->SyncDirectory(dir.empty() ? "" : real.dir);
  }
}

// Passing over the lines without the byte sought finds the same lines as looking at each,
// and reading on afterwards goes on from the line after the one found.
TEST(LineReaderTest, NextHoldingFindsWhatLookingAtEveryLineFinds) {
  const std::string texts[] = {
      "",
      "no colon here",
      "a:b",
      "one\r\ntwo:\r\nthree\r\nfour:x\r\nfive",
      "\r\n\r\n:\r\n\r\n",
      "x\r\r\n:y\n\rz:\r",
      "\r\nOn 05-31-1989 at 21:14:05 -\r\nJOE Bloggs won $5.\r\n" + std::string(500, 'q') +
          "\r\n\r\nOn 06-01-1989 at 10:00:00 -\r\nlast",
  };
  for (const std::string& text : texts) {
    const std::vector<std::string> all = SplitLines(text);
    std::vector<std::string> holding;
    for (const auto& l : all)
      if (l.find(':') != std::string::npos) holding.push_back(l);
    const auto first = std::find_if(all.begin(), all.end(), [](const std::string& l) {
      return l.find(':') != std::string::npos;
    });
    const std::vector<std::string> fromFirst(first, all.end());
    for (size_t chunk : {1u, 2u, 3u, 5u, 64u, 4096u}) {
      test::FakeFiles files;
      files.Put("log", text);
      auto file = files.Open("log", OpenMode::kRead);
      LineReader every(*file, chunk);
      std::vector<std::string> got;
      for (std::string_view line; every.NextHolding(':', &line);) got.emplace_back(line);
      EXPECT_EQ(got, holding) << "chunk " << chunk;
      LineReader once(*file, chunk);
      got.clear();
      std::string_view line;
      if (once.NextHolding(':', &line)) {
        got.emplace_back(line);
        while (once.Next(&line)) got.emplace_back(line);
      }
      EXPECT_EQ(got, fromFirst) << "chunk " << chunk;
    }
  }
}

// Asking only when a line's head differs from the last one asked about finds the line that
// asking about every line holding the byte finds, asks once per run of equal heads, and
// reading on goes on from the line after the one found: whatever the chunk size, for lines
// longer than the 64 bytes looked at together, heads cut short by the line's end or by a
// chunk's, CR LF torn between chunks and a last line without an end.
TEST(LineReaderTest, NextHoldingWhereAsksOncePerRunOfEqualHeads) {
  std::vector<std::string> texts = {
      "",
      "a:b",
      "On 05-31-1989 at 21:14:05 -\r\nOn 05-31-1989 at 21:15:00 -\r\nOn 06-01-1989 at 1:2",
      "\r\nOn 06-01-1989 at 10:00:00 -\r\nJO: won\r\n\r\nOn 06-01-1989 at 11:00:00 -\r\n" +
          std::string(150, 'q') + ":\r\nOn 06-02",
      "x\r\r\n:y\n\rz:\r",
  };
  // Pieces that make lines of every kind, heads alike and not, and lines past 64 bytes.
  const std::string pieces[] = {
      "On 05-31-1989 ",    "On 06-01-1989 ", "at 12:00 -", ":", "\r\n", "\r", "\n", "x",
      std::string(70, 'y')};
  std::mt19937 random(7);
  for (int t = 0; t < 120; ++t) {
    std::string text;
    for (int n = random() % 60; n > 0; --n) text += pieces[random() % std::size(pieces)];
    texts.push_back(text);
  }
  struct Judge {
    const char* name;
    std::function<bool(std::string_view)> wanted;
  } judges[] = {
      {"June", [](std::string_view h) { return h.size() >= 5 && h.substr(3, 2) == "06"; }},
      {"never", [](std::string_view) { return false; }},
      {"short", [](std::string_view h) { return h.size() < 13; }},
  };
  for (const std::string& text : texts) {
    for (const Judge& judge : judges) {
      // Looking at every line: the one found, the lines after it, the questions asked.
      const std::vector<std::string> all = SplitLines(text);
      std::vector<std::string> expected;
      int questions = 0;
      std::string lastHead;
      bool asked = false, found = false;
      for (const std::string& l : all) {
        if (found) {
          expected.push_back(l);
          continue;
        }
        if (l.find(':') == std::string::npos) continue;
        const std::string head = l.substr(0, 13);
        if (asked && head == lastHead) continue;
        ++questions;
        asked = true;
        lastHead = head;
        if (judge.wanted(head)) {
          found = true;
          expected.push_back(l);
        }
      }
      for (size_t chunk : {1u, 2u, 3u, 5u, 63u, 64u, 65u, 100u, 4096u}) {
        test::FakeFiles files;
        files.Put("log", text);
        auto file = files.Open("log", OpenMode::kRead);
        LineReader reader(*file, chunk);
        int asks = 0;
        std::vector<std::string> got;
        std::string_view line;
        const bool any = reader.NextHoldingWhere(
            ':', 13,
            [&](std::string_view head) {
              ++asks;
              return judge.wanted(head);
            },
            &line);
        if (any) {
          got.emplace_back(line);
          while (reader.Next(&line)) got.emplace_back(line);
        }
        EXPECT_EQ(any, found) << judge.name << ", chunk " << chunk << ": "
                              << testing::PrintToString(text);
        EXPECT_EQ(got, expected) << judge.name << ", chunk " << chunk << ": "
                                 << testing::PrintToString(text);
        EXPECT_EQ(asks, questions)
            << judge.name << ", chunk " << chunk << ": " << testing::PrintToString(text);
      }
    }
  }
}

TEST(FailureCodeTest, ErrnoTable) {
  struct Case {
    int err, file, line;
  } cases[] = {
      {ENOENT, 53, 53}, {EACCES, 70, 70}, {EPERM, 70, 70},        {EAGAIN, 70, 57},
      {ENOSPC, 61, 57}, {EDQUOT, 61, 57}, {ENAMETOOLONG, 64, 57}, {ENOTDIR, 76, 57},
      {EROFS, 70, 57},  {EIO, 72, 57},    {EBADF, 52, 52},        {ENXIO, 68, 68},
      {ENOTTY, 75, 68}, {EBUSY, 70, 68},  {ETIMEDOUT, 71, 57},    {EISDIR, 75, 57},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FailureCodeForFileErrno(c.err), c.file) << "errno " << c.err;
    EXPECT_EQ(FailureCodeForLineErrno(c.err), c.line) << "errno " << c.err;
  }
}

}  // namespace
}  // namespace zendaro
