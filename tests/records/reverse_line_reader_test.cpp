#include "records/reverse_line_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "base/failure.h"
#include "base/text.h"
#include "support/fakes.h"
#include "support/wrappers.h"

namespace zendaro {
namespace {

using test::FakeFiles;

// Counts what is read, so a test can show how little of a long file was looked at.
class CountingFile : public test::FileWrapper {
 public:
  CountingFile(std::unique_ptr<File> inner, uint64_t* read)
      : FileWrapper(std::move(inner)), read_(read) {}
  std::string ReadAt(uint64_t offset, size_t size) override {
    std::string bytes = FileWrapper::ReadAt(offset, size);
    *read_ += bytes.size();
    return bytes;
  }

 private:
  uint64_t* read_;
};

std::vector<std::string> Backwards(const std::string& text, size_t chunk, size_t longest) {
  FakeFiles files;
  files.Put("f", text);
  auto file = files.Open("f", OpenMode::kRead);
  ReverseLineReader reader(*file, chunk, longest);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.Previous(&line)) lines.emplace_back(line);
  EXPECT_FALSE(reader.Previous(&line));
  return lines;
}

// What SplitLines gives, last line first, each cut to `longest` bytes.
std::vector<std::string> Expected(const std::string& text, size_t longest) {
  std::vector<std::string> lines = SplitLines(text);
  std::reverse(lines.begin(), lines.end());
  for (std::string& l : lines) l = l.substr(0, longest);
  return lines;
}

// Every way a line can end, at every place a chunk boundary can fall: a CR LF split between
// two chunks is still one line end, a lone CR or LF is one, and the file's last end makes no
// empty line after it.
TEST(ReverseLineReader, SameLinesAsSplitLinesInReverse) {
  const std::vector<std::string> texts = {
      "",
      "a",
      "\r\n",
      "\n\n",
      "\r\r\n",
      "\n\r",
      "abc\r\ndef\r\n",
      "abc\r\ndef",
      "\r\nOn 01-02-1990 at 12:00:00 -\r\nANN LEE played The Dealer for score and won $5.\r\n",
      "one\rtwo\nthree\r\n\r\nfour\n\r\nfive",
      "x\r\n\r\n\r\n",
  };
  for (const std::string& text : texts)
    for (size_t chunk : {1, 2, 3, 5, 64 * 1024})
      EXPECT_EQ(Backwards(text, chunk, 1000), Expected(text, 1000))
          << "chunk " << chunk << " text " << testing::PrintToString(text);
}

// Random texts of short and long lines with every kind of end, against small chunks and a
// small longest line: lines longer than it come back as their heads, whole otherwise.
TEST(ReverseLineReader, RandomTextsWithLongLinesCutToTheirHeads) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int lines = static_cast<int>(random() % 12);
    for (int i = 0; i < lines; ++i) {
      const size_t length = random() % 4 == 0 ? random() % 40 : random() % 6;
      for (size_t k = 0; k < length; ++k) text.push_back(static_cast<char>('a' + random() % 26));
      const char* ends[] = {"\r\n", "\r", "\n", ""};
      text += ends[random() % (i + 1 == lines ? 4 : 3)];
    }
    const size_t chunk = 1 + random() % 9, longest = 1 + random() % 12;
    EXPECT_EQ(Backwards(text, chunk, longest), Expected(text, longest))
        << "chunk " << chunk << " longest " << longest << " text " << testing::PrintToString(text);
  }
}

// The last lines of a long file cost about one chunk, and a single line as long as the file
// is passed over in chunks: neither is held whole.
TEST(ReverseLineReader, ReadsOnlyTheEndItIsAskedFor) {
  FakeFiles files;
  std::string log;
  for (int i = 0; i < 20000; ++i) log += "line " + std::to_string(i) + "\r\n";
  files.Put("log", log);
  uint64_t read = 0;
  CountingFile file(files.Open("log", OpenMode::kRead), &read);
  ReverseLineReader reader(file, 4096, 4096);
  std::string_view line;
  for (int i = 19999; i > 19899; --i) {
    ASSERT_TRUE(reader.Previous(&line));
    EXPECT_EQ(line, "line " + std::to_string(i));
  }
  EXPECT_LT(read, 2u * 4096 + 16);

  files.Put("one", "head" + std::string(1 << 20, 'x') + "\nlast");
  read = 0;
  CountingFile one(files.Open("one", OpenMode::kRead), &read);
  ReverseLineReader long_reader(one, 4096, 100);
  ASSERT_TRUE(long_reader.Previous(&line));
  EXPECT_EQ(line, "last");
  ASSERT_TRUE(long_reader.Previous(&line));
  EXPECT_EQ(line, "head" + std::string(96, 'x'));
  EXPECT_FALSE(long_reader.Previous(&line));
  EXPECT_LT(read, (1u << 20) + 3 * 4096);
}

// A log trimmed under the reader is failure 62, not a line made up of what is not there.
TEST(ReverseLineReader, AFileCutShortWhileReadIsAFailure) {
  FakeFiles files;
  files.Put("log", std::string(100, 'a') + "\n" + std::string(100, 'b'));
  auto file = files.Open("log", OpenMode::kRead);
  ReverseLineReader reader(*file, 16, 1000);
  files.Put("log", "short");
  std::string_view line;
  try {
    reader.Previous(&line);
    FAIL() << "read " << line;
  } catch (const DoorFailure& failure) {
    EXPECT_EQ(failure.code, kInputPastEnd);
  }
}

}  // namespace
}  // namespace zendaro
