// CallerCharset = auto: the question to the caller's terminal, what each answer (or none)
// makes of the line, and that nothing of the exchange reaches the visit's replies.
#include "visit/charset_probe.h"

#include <gtest/gtest.h>

#include "console/input.h"
#include "console/output.h"
#include "support/door_fixture.h"

namespace zendaro::test {
namespace {

const std::string kQuestion(kProbeQuestion);
const std::string kClear(kProbeClear);

TEST(CharsetProbe, AnsweredColumn) {
  struct Case {
    const char* bytes;
    std::optional<int> column;
  } cases[] = {
      {"\x1b[1;2R", 2},
      {"\x1b[24;3R", 3},
      {"xy\x1b[5;12R", 12},
      {"\x1b[1;2", std::nullopt},  // not yet whole
      {"\x1b[;2R", std::nullopt},  // no row
      {"\x1b[1;R", std::nullopt},  // no column
      {"\x1b[12R", std::nullopt},  // no semicolon
      {"\x1b[1;2xR", std::nullopt},
      {"\x1b[A", std::nullopt},  // an arrow key
      {"R", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(AnsweredColumn(c.bytes), c.column) << c.bytes + 1;
}

struct ProbeFixture : DoorFixture {
  explicit ProbeFixture(bool graphics = true) {
    Remote(graphics);
    door->settings.charsetProbe = true;
    clock.Set(12, 0, 0);
  }
  // The caller's terminal answers `answer` once the question has reached it.
  void Answers(const std::string& answer) {
    line.onIdle = [this, answer] {
      if (line.output.find("\x1b[6n") != std::string::npos && !answered) {
        answered = true;
        line.Type(answer);
      }
    };
  }
  bool answered = false;
};

TEST(CharsetProbe, TheAnswerChoosesTheCharacterSet) {
  struct Case {
    const char* name;
    std::string answer;
    bool utf8;
  } cases[] = {
      {"one column: UTF-8", "\x1b[1;2R", true},
      {"two columns: a single-byte terminal", "\x1b[1;3R", false},
      {"three columns", "\x1b[1;4R", false},
      {"keys typed before the answer", "ab\x1b[7;2R", true},
      {"no column moved", "\x1b[1;1R", false},
  };
  for (const Case& c : cases) {
    ProbeFixture f;
    f.Answers(c.answer);
    ProbeCallerCharset(*f.door);
    EXPECT_EQ(f.line.output, kQuestion + kClear) << c.name;
    // Done once answered, not after sitting out the second.
    EXPECT_LT(SecondsSinceMidnight(f.clock.Now()) - 12 * 3600, 0.5) << c.name;
    f.line.output.clear();
    // The box line of the Enter arrow: one byte in code page 437, three in UTF-8.
    PutText(*f.door, "\xC4");
    FlushOutput(*f.door);
    EXPECT_EQ(f.line.output, c.utf8 ? "\x1b[1;32m\xE2\x94\x80" : "\x1b[1;32m\xC4") << c.name;
  }
}

TEST(CharsetProbe, NoAnswerWithinASecondIsCodePage437) {
  ProbeFixture f;
  const double before = SecondsSinceMidnight(f.clock.Now());
  ProbeCallerCharset(*f.door);
  EXPECT_NEAR(SecondsSinceMidnight(f.clock.Now()) - before, kProbeSeconds, 0.01);
  EXPECT_EQ(f.line.output, kQuestion + kClear);
  f.line.output.clear();
  PutText(*f.door, "\xC4");
  FlushOutput(*f.door);
  EXPECT_EQ(f.line.output, "\x1b[1;32m\xC4");
}

// Graphics off (the terminal may not know ANSI), a local visit, and the setting left alone:
// the caller gets no byte of a question.
TEST(CharsetProbe, NotAskedWithoutGraphicsLocallyOrUnlessSet) {
  ProbeFixture plain(false);
  ProbeCallerCharset(*plain.door);
  ProbeFixture unset;
  unset.door->settings.charsetProbe = false;
  ProbeCallerCharset(*unset.door);
  for (ProbeFixture* f : {&plain, &unset}) {
    EXPECT_EQ(f->line.output, "");
    EXPECT_EQ(f->line.touches, 0);
  }
  DoorFixture local;
  local.Local();
  local.door->settings.charsetProbe = true;
  ProbeCallerCharset(*local.door);
  EXPECT_EQ(local.line.touches, 0);
}

// The answer, whenever it comes, is never part of a reply: in time it is taken by the probe,
// too late it is a terminal's sequence, which replies drop whole.
TEST(CharsetProbe, TheAnswerNeverReachesAReply) {
  for (bool late : {false, true}) {
    ProbeFixture f;
    if (!late) f.Answers("\x1b[1;2R");
    ProbeCallerCharset(*f.door);
    if (late) f.line.Type("\x1b[1;2R");
    f.line.Type("yes\r");
    EXPECT_EQ(ReadReply(*f.door), "yes") << late;
  }
}

}  // namespace
}  // namespace zendaro::test
