/*
 * Checks how the door's installation settings are read, through ParseSettings on plain text and
 * through LoadSettings on a whole door. The parse cases pin down the text rules: keys matched
 * without regard to case, an empty value that leaves the earlier one standing, and a note for a
 * line that is not understood. The load cases add what only a door has: an environment that can
 * name the shell, a screen that shows the notes, and a file layer that can fail. Files and
 * environment have to be in place before LoadSettings runs, since its results are read straight
 * afterwards.
 */
#include "visit/settings.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "support/door_fixture.h"

namespace zendaro::test {
namespace {

TEST(Settings, DefaultsWithoutAFile) {
  DoorFixture f;
  // Emptied first, so that the "The" expected below can only come from LoadSettings and not from
  // what the door held before.
  f.door->settings.SysOpFirstName.clear();
  f.door->platform.environment = {"HOME=/home/sysop"};
  LoadSettings(*f.door);
  const Settings& s = f.door->settings;
  EXPECT_EQ(s.BbsName, "");
  EXPECT_EQ(s.SysOpFirstName, "The");
  EXPECT_EQ(s.SysOpLastName, "SysOp");
  EXPECT_EQ(f.door->settings.com1, "stdio");
  EXPECT_EQ(f.door->settings.com2, "stdio");
  EXPECT_EQ(f.door->settings.shell, "/bin/sh");
  EXPECT_EQ(s.ScoresPage, "");
  EXPECT_TRUE(f.door->settings.notes.empty());

  DoorFixture g;
  // SHELLX begins with the same five letters and comes later in the list; its value must not
  // replace /bin/bash.
  g.door->platform.environment = {"SHELL=/bin/bash", "SHELLX=/bin/no"};
  LoadSettings(*g.door);
  EXPECT_EQ(g.door->settings.shell, "/bin/bash");

  DoorFixture h;  // the setting wins over the environment
  h.door->platform.environment = {"SHELL=/bin/bash"};
  h.files.Put("ZENDARO.INI", "Shell = /usr/bin/fish\n");
  LoadSettings(*h.door);
  EXPECT_EQ(h.door->settings.shell, "/usr/bin/fish");
}

TEST(Settings, KeysValuesAndComments) {
  // The text opens with a UTF-8 byte order mark and mixes CRLF with LF ends; neither may leak into
  // a key or a value. A # or ; starts a comment only at the head of a line, after optional blanks,
  // so BbsName keeps its "#2 ; open late". Blanks around a key or value are dropped, but the one
  // inside "/bin/zsh -l" stays.
  Settings parsed = ParseSettings(
      "\xEF\xBB\xBF# Zendaro installation\r\n"
      "BbsName = The Night Owl #2 ; open late\r\n"
      "\r\n"
      "  ; the SysOp\r\n"
      "sysopfirstname=Ann\r\n"
      "SYSOPLASTNAME\t=  Lee  \r\n"
      "com1 = /dev/ttyS1\n"
      "Com2=fd:3\n"
      "shell = /bin/zsh -l\n"
      "SCORESPAGE = /var/www/html/zendaro.html\n"
      "SysOpLastName =\n");  // empty: keeps what was set
  EXPECT_EQ(parsed.BbsName, "The Night Owl #2 ; open late");
  EXPECT_EQ(parsed.SysOpFirstName, "Ann");
  EXPECT_EQ(parsed.SysOpLastName, "Lee");
  EXPECT_EQ(parsed.com1, "/dev/ttyS1");
  EXPECT_EQ(parsed.com2, "fd:3");
  EXPECT_EQ(parsed.shell, "/bin/zsh -l");
  EXPECT_EQ(parsed.ScoresPage, "/var/www/html/zendaro.html");
  EXPECT_TRUE(parsed.notes.empty());

  // With nothing set earlier in the text, an empty value leaves the defaults.
  Settings empty = ParseSettings("SysOpFirstName =\nCOM1=\n");
  EXPECT_EQ(empty.SysOpFirstName, "The");
  EXPECT_EQ(empty.com1, "stdio");
}

TEST(Settings, LinesNotUnderstoodAreNamedOnTheLocalScreen) {
  DoorFixture f;
  f.files.Put("ZENDARO.INI",
              "BbsName = Owl\r\n"
              "Colour = blue\r\n"
              "just some words\r\n"
              "= value\r\n"
              "Bad\x1b[2J = 1\r\n"
              "SysOpLastName = Lee\r\n");
  LoadSettings(*f.door);
  EXPECT_EQ(f.door->settings.BbsName, "Owl");
  EXPECT_EQ(f.door->settings.SysOpLastName, "Lee");
  std::vector<std::string> expected = {
      "ZENDARO.INI line 2: unknown setting \"Colour\", ignored",
      "ZENDARO.INI line 3: not \"Key = Value\", ignored: \"just some words\"",
      "ZENDARO.INI line 4: not \"Key = Value\", ignored: \"= value\"",
      "ZENDARO.INI line 5: unknown setting \"Bad?[2J\", ignored",
  };
  EXPECT_EQ(f.door->settings.notes, expected);
  // Notes are painted one to a row from the top; rows count from 1, so note i stands on row i + 1.
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(f.screen.RowText(static_cast<int>(i) + 1, 1, static_cast<int>(expected[i].size())),
              expected[i]);
  EXPECT_EQ(f.line.output, "");  // for the SysOp only
}

TEST(Settings, UnreadableFileIsAFailure) {
  DoorFixture f;
  f.files.Put("ZENDARO.INI", "BbsName = Owl\n");
  // The file exists, so the failure comes from reading it. A missing file means defaults, as in
  // the first test, but an unreadable one has to end the load with a DoorFailure.
  FaultyFiles faulty(f.files);
  faulty.failPath = "ZENDARO.INI";
  faulty.failErrno = 13;  // EACCES
  f.door->platform.files = &faulty;
  try {
    LoadSettings(*f.door);
    FAIL() << "an unreadable settings file was ignored";
  } catch (const DoorFailure& failure) {
    EXPECT_EQ(failure.code, kPermissionDenied);
  }
}

TEST(Settings, TheCallersLine) {
  struct Case {
    const char* text;
    TelnetMode telnet;
    bool utf8;
    const char* note;
    bool probe = false;
    bool ansiClear = false;
  } cases[] = {
      {"", TelnetMode::kAuto, false, nullptr},
      {"CallerCharset = auto\nClearScreen = ansi\n", TelnetMode::kAuto, false, nullptr, true, true},
      {"CallerCharset = AUTO\nCallerCharset = utf8\n", TelnetMode::kAuto, true, nullptr},
      {"clearscreen = FormFeed\n", TelnetMode::kAuto, false, nullptr},
      {"ClearScreen = ansi\nClearScreen = vt52\n", TelnetMode::kAuto, false,
       "ZENDARO.INI line 2: ClearScreen \"vt52\" is not one of formfeed or ansi, ignored", false,
       true},
      {"Telnet = yes\nCallerCharset = utf8\n", TelnetMode::kOn, true, nullptr},
      {"telnet=NO\ncallercharset=CP437\n", TelnetMode::kOff, false, nullptr},
      {"Telnet = Auto\nCallerCharset = UTF8\n", TelnetMode::kAuto, true, nullptr},
      {"Telnet =\nCallerCharset =\n", TelnetMode::kAuto, false, nullptr},
      {"Telnet = yes\nTelnet = maybe\n", TelnetMode::kOn, false,
       "ZENDARO.INI line 2: Telnet \"maybe\" is not one of auto, yes or no, ignored"},
      {"CallerCharset = utf-8\n", TelnetMode::kAuto, false,
       "ZENDARO.INI line 1: CallerCharset \"utf-8\" is not one of cp437, utf8 or auto, ignored"},
  };
  for (const Case& c : cases) {
    Settings parsed = ParseSettings(c.text);
    EXPECT_EQ(parsed.telnet, c.telnet) << c.text;
    EXPECT_EQ(parsed.utf8Caller, c.utf8) << c.text;
    EXPECT_EQ(parsed.charsetProbe, c.probe) << c.text;
    EXPECT_EQ(parsed.ansiClear, c.ansiClear) << c.text;
    std::vector<std::string> notes;
    if (c.note) notes.push_back(c.note);
    EXPECT_EQ(parsed.notes, notes) << c.text;
  }

  DoorFixture f;
  // The table above calls ParseSettings alone; this takes two of its keys through the file and
  // LoadSettings.
  f.files.Put("ZENDARO.INI", "Telnet = no\r\nCallerCharset = utf8\r\n");
  LoadSettings(*f.door);
  EXPECT_EQ(f.door->settings.telnet, TelnetMode::kOff);
  EXPECT_TRUE(f.door->settings.utf8Caller);
}

}  // namespace
}  // namespace zendaro::test
