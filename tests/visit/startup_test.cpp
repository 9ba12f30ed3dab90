/*
 * Runs the door's start-up against a small door directory and checks the state it leaves for the
 * visit. StartUp takes the configuration first, then the drop file named on the command line, and
 * after that opens the caller's line, goes on as a local visit or ends early. The order shows in
 * the failures: location 10040 covers the configuration and the drop file, 10120 the opening of
 * the line. Tests change the files, the `drop` record and the platform before calling Run, and the
 * tables build a fresh fixture for each row so that nothing carries over.
 */
#include "visit/startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/failure.h"
#include "env/monitor.h"
#include "support/door_fixture.h"
#include "support/line_fakes.h"
#include "support/sample_drop_file.h"
#include "visit/session_drop_file.h"

namespace zendaro::test {
namespace {

// A door directory with the configuration, a drop file and the command line "PCBOARD.SYS".
struct StartUpFixture : DoorFixture {
  StartUpFixture() {
    // Three lines make up the configuration: the bulletin path, the answer on time stakes and the
    // answer on requiring a playable visit.
    files.Put("ZENDARO", "C:\\PCB\\GEN\\BLT TOP\r\nYes\r\nNo\r\n");
    files.Put("PCBOARD.SYS", drop.bytes);
    door->platform.args = {"PCBOARD.SYS"};
    door->platform.console = &console;
    // Reads `terminal` at the time of the call, so a test can still change the member after
    // construction.
    door->platform.stdioIsTerminal = [this] { return terminal; };
  }
  // Writes the drop file (after changes to `drop`) and runs start-up.
  void Run() {
    // Stored again because the constructor wrote the bytes as they were before the test changed
    // `drop`.
    files.Put("PCBOARD.SYS", drop.bytes);
    StartUp(*door);
  }
  // Runs start-up expecting a failure; returns its code (0 when none).
  int RunFailing() {
    try {
      Run();
    } catch (const DoorFailure& failure) {
      return failure.code;
    }
    return 0;
  }
  Session& s() { return door->session; }

  SampleDropFile drop;
  CountingConsole console;
  bool terminal = false;
};

TEST(StartUp, IdentityClockAndKeys) {
  StartUpFixture f;
  f.clock.Set(9, 15, 30);
  f.Run();
  EXPECT_EQ(f.s().DoorName, "Zendaro");
  EXPECT_EQ(f.s().DoorVersion, "1.0");
  EXPECT_EQ(f.s().MakerName, "Quillon");
  // LastTick counts seconds since midnight: 32400 + 900 + 30 = 33330 for 9:15:30.
  EXPECT_DOUBLE_EQ(f.s().LastTick, 9 * 3600 + 15 * 60 + 30);
  for (int k = 0; k <= static_cast<int>(TrapKey::kF9); ++k)
    EXPECT_TRUE(f.door->traps.Enabled(static_cast<TrapKey>(k))) << "F" << k + 1;
  EXPECT_FALSE(f.door->traps.Enabled(TrapKey::kF10));
  EXPECT_FALSE(f.door->traps.Enabled(TrapKey::kAlt1));
}

TEST(StartUp, ConfigurationLinesAreNormalised) {
  // Spaces go from the whole line, inside it as well as at its ends, so "BLT TOP" becomes "BLTTOP"
  // and " N ONE" becomes "none". The two answers lean different ways: time stakes are offered on a
  // yes, while RequirePlayable holds unless the answer is no. Empty lines therefore give false and
  // true, and an "x" on the third line gives true. Lines after the third are ignored.
  struct Case {
    const char* file;
    const char* bulletin;
    bool timeStakes;
    bool requirePlayable;
  } cases[] = {
      // The bulletin path keeps its case (file names on Linux have one); "none" has none.
      {"C:\\PCB\\GEN\\BLT TOP\r\n Yes\r\nNo\r\n", "C:\\PCB\\GEN\\BLTTOP", true, false},
      {"None\r\nN\r\ny\r\n", "none", false, true},
      {"none\r\nno\r\nx\r\n", "none", false, true},
      {" N ONE\r\nno\r\nx\r\n", "none", false, true},
      {"/srv/bbs/BLT/Top10\r\nno\r\nx\r\n", "/srv/bbs/BLT/Top10", false, true},
      {"\r\n\r\n\r\n", "", false, true},
      {"/var/bbs/GEN/Top\nY es\n n o", "/var/bbs/GEN/Top", true, false},  // LF, no last end
      {"TOP\r\ny\r\nN\r\nextra line\r\n", "TOP", true, false},
  };
  for (const Case& c : cases) {
    StartUpFixture f;
    f.files.Put("ZENDARO", c.file);
    f.Run();
    EXPECT_EQ(f.s().BulletinPath, c.bulletin) << c.file;
    EXPECT_EQ(f.s().OfferTimeStakes, c.timeStakes) << c.file;
    EXPECT_EQ(f.s().RequirePlayable, c.requirePlayable) << c.file;
  }
}

TEST(StartUp, MissingOrShortConfigurationFailsBeforeTheDropFile) {
  struct Case {
    bool present;
    const char* file;
    int code;
  } cases[] = {
      {false, "", kFileNotFound},
      {true, "", kInputPastEnd},
      {true, "TOP\r\ny\r\n", kInputPastEnd},
  };
  for (const Case& c : cases) {
    StartUpFixture f;
    if (c.present) {
      f.files.Put("ZENDARO", c.file);
    } else {
      f.files.Remove("ZENDARO");
    }
    EXPECT_EQ(f.RunFailing(), c.code);
    EXPECT_EQ(f.door->failure.failLocation, 10040);
    // A good PCBOARD.SYS is in place from the fixture, so these two checks show that start-up
    // stopped before taking it in or opening a line.
    EXPECT_FALSE(f.s().DropFileRead);
    EXPECT_TRUE(f.opener.opened.empty());
  }
}

TEST(StartUp, CommandLine) {
  // The switch counts in either case and may be joined to the path: "PCBOARD.SYS/N" is cut back to
  // "PCBOARD.SYS" with network mode on. In "/var/bbs/N/PCBOARD.SYS" the same two characters are
  // part of a directory name, so the path stays whole and network mode stays off. Leading blanks
  // are dropped.
  struct Case {
    std::vector<std::string> args;
    std::string path;
    bool network;
  } cases[] = {
      {{"C:\\PCB\\PCBOARD.SYS"}, "C:\\PCB\\PCBOARD.SYS", false},
      {{"c:\\pcb\\pcboard.sys", "/n"}, "c:\\pcb\\pcboard.sys", true},
      {{"C:\\PCB\\PCBOARD.SYS/N"}, "C:\\PCB\\PCBOARD.SYS", true},
      {{"c:\\pcb\\pcboard.sys/n"}, "c:\\pcb\\pcboard.sys", true},
      {{"/N", "C:\\PCB\\PCBOARD.SYS"}, "/N", true},
      {{"  /var/bbs/node1/PCBOARD.SYS"}, "/var/bbs/node1/PCBOARD.SYS", false},
      {{"/var/bbs/node1/PCBOARD.SYS", "/N"}, "/var/bbs/node1/PCBOARD.SYS", true},
      {{"/var/bbs/N/PCBOARD.SYS"}, "/var/bbs/N/PCBOARD.SYS", false},
  };
  for (const Case& c : cases) {
    StartUpFixture f;
    f.door->platform.args = c.args;
    // Stored under the path the row expects, even when that is "/N", so a path cut in the wrong
    // place ends in a file that is not found.
    f.files.Put(c.path, f.drop.bytes);
    f.Run();
    EXPECT_EQ(f.s().DropFilePath, c.path);
    EXPECT_EQ(f.s().NetworkMode, c.network) << c.path;
    EXPECT_TRUE(f.s().DropFileRead);
  }
  // "/N" first leaves "/N" as the path, which is no drop file.
  StartUpFixture first;
  first.door->platform.args = {"/N", "PCBOARD.SYS"};
  EXPECT_EQ(first.RunFailing(), kFileNotFound);
  EXPECT_EQ(first.door->failure.failLocation, 10040);
  // No command line at all: nothing to open.
  StartUpFixture none;
  none.door->platform.args = {};
  EXPECT_EQ(none.RunFailing(), kFileNotFound);
  EXPECT_EQ(none.s().DropFilePath, "");
}

TEST(StartUp, ShortDropFileIsInputPastEnd) {
  StartUpFixture f;
  // A record cut to 127 bytes is refused as a whole, not filled up with blanks.
  f.drop.bytes.resize(127);
  EXPECT_EQ(f.RunFailing(), kInputPastEnd);
  EXPECT_EQ(f.door->failure.failLocation, 10040);
  EXPECT_FALSE(f.s().DropFileRead);
}

TEST(StartUp, FieldsFromTheDropFile) {
  StartUpFixture f;
  // Minutes turn into seconds, so -3 becomes -180, while the credit stays in minutes. Negative
  // values are kept and not raised to zero.
  f.drop.Minutes(-3).Credit(-12).Display(" 0");
  f.Run();
  EXPECT_FLOAT_EQ(f.s().SecondsLeft, -180);
  EXPECT_FLOAT_EQ(f.s().CreditMinutes, -12);
  EXPECT_FALSE(f.s().DisplayOn);
  EXPECT_EQ(f.s().LogonTime, "14:25");
  EXPECT_EQ(f.s().PortName, "COM1:");
  EXPECT_EQ(f.s().ConnectSpeed, "2400 ");
  EXPECT_TRUE(f.s().DropFileRead);
  // Encoding the record must give back the very bytes that were read; otherwise handing the drop
  // file back would alter fields the door never changed.
  EXPECT_EQ(EncodeDropFile(f.s().DropFile), f.drop.bytes);

  StartUpFixture on;
  on.drop.Minutes(0).Display("-1");
  on.Run();
  EXPECT_FLOAT_EQ(on.s().SecondsLeft, 0);
  EXPECT_TRUE(on.s().DisplayOn);
}

TEST(StartUp, GraphicsField) {
  // Of these values '7' alone gives 7 data bits and upper-case 'Y' alone turns graphics on; 'y'
  // counts as no. With graphics the Enter key is drawn as an arrow in code page 437 line
  // characters, and the echo gets a colour sequence; without them the key is the plain word and
  // the echo colour is empty.
  struct Case {
    char field;
    int dataBits;
    bool graphics;
    const char* enterKey;
    const char* echo;
  } cases[] = {
      {'7', 7, false, " Enter ", ""},
      {'Y', 8, true, " <\xC4\xC4\xD9 ", "\x1b[1;35m"},
      {'y', 8, false, " Enter ", ""},
      {'N', 8, false, " Enter ", ""},
  };
  for (const Case& c : cases) {
    StartUpFixture f;
    f.drop.Graphics(c.field);
    f.Run();
    EXPECT_EQ(f.s().DataBits, c.dataBits) << c.field;
    EXPECT_EQ(f.s().GraphicsOn, c.graphics) << c.field;
    EXPECT_EQ(f.s().EnterKeyText, c.enterKey) << c.field;
    EXPECT_EQ(f.door->console.EchoColour, c.echo) << c.field;
    // ASSERT and not EXPECT: with nothing opened, opened[0] on the next line would read past the
    // end of the vector.
    ASSERT_EQ(f.opener.opened.size(), 1u);
    EXPECT_EQ(f.opener.opened[0].dataBits, c.dataBits);
  }
}

TEST(StartUp, CallerNames) {
  // The last name starts after the first space of the full-name field, whatever the first-name
  // field holds: "MARY ANN  'TOP" leaves "ANN  'TOP", which becomes "Ann  'top". Padding to 25
  // puts a space after "ANN", so its last name is empty, while the 25-letter name has no space and
  // is taken whole. The byte \x8E passes through unchanged. Its literal is split because a hex
  // escape takes in every hex digit that follows, and B and E are such digits.
  struct Case {
    std::string firstField, fullField;
    const char* first;
    const char* last;
    const char* name;
  } cases[] = {
      {"SYSOP", "SYSOP", "SYSOP", "", "SYSOP"},
      {"SYSOP", "SYSOP JONES", "SYSOP", "JONES", "SYSOP"},
      {"JOHN", "JOHN Q PUBLIC", "JOHN", "Q public", "JOHN Q public"},
      {"SMITH-JONES", "SMITH-JONES ANNE", "SMITH-JONES", "Anne", "SMITH-JONES Anne"},
      {"JAN", "JAN VAN DYKE", "JAN", "Van dyke", "JAN Van dyke"},
      // The first name is upper-cased whatever the host's casing.
      {"pat", "pat o'neil", "PAT", "O'neil", "PAT O'neil"},
      {"MARY ANN", "MARY ANN  'TOP", "MARY ANN", "Ann  'top", "MARY ANN Ann  'top"},
      {"X", "ABCDEFGHIJKLMNOPQRSTUVWXY", "X", "Abcdefghijklmnopqrstuvwxy",
       "X Abcdefghijklmnopqrstuvwxy"},
      {"JOE",
       "JOE \x8E"
       "BERG",
       "JOE",
       "\x8E"
       "berg",
       "JOE \x8E"
       "berg"},
      {"Sysop", "Sysop Bob", "SYSOP", "Bob", "SYSOP Bob"},  // only upper-case SYSOP counts
      {"ANN", "ANN", "ANN", "", "ANN "},
  };
  for (const Case& c : cases) {
    StartUpFixture f;
    f.drop.FirstName(Padded(c.firstField, 15)).FullName(Padded(c.fullField, 25));
    f.Run();
    EXPECT_EQ(f.s().CallerFirstName, c.first) << c.fullField;
    EXPECT_EQ(f.s().CallerLastName, c.last) << c.fullField;
    // A first name of exactly SYSOP stands alone as the caller's name, though the last name is
    // still split off. Otherwise the name is first, space, last, which is why a lone "ANN" gives
    // "ANN " with a space at its end. "Sysop" is compared before it is upper-cased and so gets the
    // ordinary form.
    EXPECT_EQ(f.s().CallerName, c.name) << c.fullField;
  }
}

TEST(StartUp, NulPaddedNamesReadAsSpaces) {
  StartUpFixture f;
  // JOHN leaves eleven NULs in its 15-byte field, and none of them may reach the names.
  f.drop.FirstName(Padded("JOHN", 15, '\0')).FullName(Padded("JOHN SMITH", 25, '\0'));
  f.Run();
  EXPECT_EQ(f.s().CallerFirstName, "JOHN");
  EXPECT_EQ(f.s().CallerLastName, "Smith");
  EXPECT_EQ(f.s().CallerName, "JOHN Smith");
  // The record itself is held as read.
  EXPECT_EQ(f.s().DropFile.fullName, Padded("JOHN SMITH", 25, '\0'));
}

TEST(StartUp, LocalVisit) {
  // These three spellings make a visit local and are all stored as "Local"; a mixed "LoCaL" is not
  // accepted, as the bad-port test shows.
  for (const char* speed : {"Local", "LOCAL", "local"}) {
    StartUpFixture f;
    f.drop.Connect(speed).Port('0');
    f.Run();
    EXPECT_TRUE(f.s().LocalMode) << speed;
    EXPECT_EQ(f.s().ConnectSpeed, "Local");
    EXPECT_EQ(f.door->line, nullptr);
    EXPECT_TRUE(f.opener.opened.empty());
    // The door has no line here, and the count shows that the fixture's line was not touched in
    // passing either.
    EXPECT_EQ(f.line.touches, 0);
    EXPECT_TRUE(f.door->traps.Enabled(TrapKey::kF9));
    // The terminal is the player's, whatever standard input is.
    EXPECT_EQ(f.console.starts, 1);
  }
}

// A local visit started with no terminal: nobody could ever type, so it ends at once with a
// word on standard error and the drop file handed back, its time untouched.
TEST(StartUp, ALocalVisitWithoutATerminalEndsAtOnce) {
  StartUpFixture f;
  // The refused start of the console is what tells start-up that there is no terminal; `terminal`
  // is false in LocalVisit too, where the visit goes on.
  f.console.startable = false;
  std::vector<std::string> errors;
  f.door->platform.errorLine = [&](const std::string& line) { errors.push_back(line); };
  f.drop.Connect("Local").Port('0');
  const std::string before = f.drop.bytes;
  EXPECT_TRUE(f.RunUntilEnd([&] { f.Run(); }));
  EXPECT_EQ(errors, std::vector<std::string>{"zendaro: a local visit needs a terminal"});
  // The write count is needed beside the comparison below: equal bytes alone would also be found
  // if the file had never been handed back.
  EXPECT_EQ(f.DropFileWrites(), 1);
  EXPECT_EQ(f.files.Get("PCBOARD.SYS"), before);
  EXPECT_DOUBLE_EQ(f.clock.paused, 0);
}

// The warning of a door directory on a mount that loses updates between machines: looked for
// only with "/N", written once on standard error (never when that is the caller's line), and
// the visit goes on to open the line as always.
TEST(StartUp, ALossyMountIsToldToTheSysOpOnceAndTheVisitGoesOn) {
  const std::string warning = "zendaro: the door directory's mount /mnt/g2 ... lacks ...";
  // `looks` is counted apart from `told` because three rows print nothing for different reasons:
  // nothing was found, standard error is the caller's, or "/N" was not given. Only the last of
  // these skips the look itself.
  struct Case {
    bool network;
    std::string found;
    int callerDescriptor;
    std::vector<std::string> told;
    int looks;
  } cases[] = {
      {true, warning, -1, {warning}, 1},
      {true, "", -1, {}, 1},        // a sound mount, or nothing known of it
      {true, warning, 2, {}, 1},    // standard error is the caller's connection
      {false, warning, -1, {}, 0},  // one node alone needs no warning
  };
  for (const Case& c : cases) {
    StartUpFixture f;
    if (c.network) f.door->platform.args = {"PCBOARD.SYS", "/N"};
    int looks = 0;
    f.door->platform.lossyMountWarning = [&] {
      ++looks;
      return c.found;
    };
    f.opener.callerDescriptor = c.callerDescriptor;
    std::vector<std::string> told;
    f.door->platform.errorLine = [&](const std::string& line) { told.push_back(line); };
    f.Run();
    EXPECT_EQ(told, c.told) << c.network << " " << c.found << " " << c.callerDescriptor;
    EXPECT_EQ(looks, c.looks);
    EXPECT_NE(f.door->line, nullptr);
    EXPECT_EQ(f.opener.opened.size(), 1u);
    EXPECT_FALSE(f.door->failure.pending);
  }
}

TEST(StartUp, BadComIsShownLocallyAndEndsTheVisit) {
  // Ports '1' and '2' have a line; '0', '3' and an empty field have none. "LoCaL" does not count
  // as a local visit, so it goes on to the port check and fails there with port 0. As no line is
  // open, the message can appear on the SysOp's screen only.
  struct Case {
    const char* speed;
    char port;
    const char* message;
  } cases[] = {
      {"LoCaL", '0', "Bad Com (COM0) given!"},
      {"2400 ", '3', "Bad Com (COM3) given!"},
      {"19200", '0', "Bad Com (COM0) given!"},
      // A blank field has no port to show.
      {"2400 ", ' ', "Bad Com (none) given!"},
      {"2400 ", '\0', "Bad Com (none) given!"},
  };
  for (const Case& c : cases) {
    StartUpFixture f;
    f.drop.Connect(c.speed).Port(c.port);
    bool ended = f.RunUntilEnd([&] { f.Run(); });
    EXPECT_TRUE(ended) << c.message;
    std::string screen;
    // Joins the rows above the two status rows, so the message may stand on any of them.
    for (int row = 1; row <= 23; ++row) screen += f.screen.RowText(row) + "\n";
    EXPECT_THAT(screen, testing::HasSubstr(c.message)) << screen;
    EXPECT_FALSE(f.s().LocalMode);
    EXPECT_EQ(f.door->line, nullptr);
    EXPECT_TRUE(f.opener.opened.empty());
    EXPECT_EQ(f.line.output, "");
    // F9 is on after a start-up that succeeds; here the visit ends before that step.
    EXPECT_FALSE(f.door->traps.Enabled(TrapKey::kF9));
    EXPECT_EQ(f.console.starts, 0);
  }
}

TEST(StartUp, RemoteLineSpeedAndDte) {
  // With /DTE in the PCB variable the error-correction flag decides: "-1" takes the DTE speed, "
  // 0" the connect speed. Without the switch the flag has no say. In these rows a DTE speed of
  // 19200 is then used outright, even against 2400; otherwise the lower speed wins, so 9600
  // against 14400 gives 9600 and 38400 against 14400 gives 14400. A blank DTE field leaves the
  // connect speed.
  struct Case {
    const char* env;  // the PCB variable, or null
    const char* errorCorrected;
    std::string dte;
    std::string connect;
    const char* speedText;
    long speed;
  } cases[] = {
      {"PCB=/DTE", " 0", "19200", "2400 ", "2400 ", 2400},
      {"PCB=/DTE", "-1", "19200", "2400 ", "19200", 19200},
      {"PCB=/X /DTE", "-1", "38400", "14400", "38400", 38400},
      {nullptr, " 0", "19200", "2400 ", "19200", 19200},
      {nullptr, "-1", " 9600", "14400", "9600", 9600},
      {nullptr, " 0", "9600 ", "9600 ", "9600 ", 9600},
      {nullptr, " 0", "9600 ", "2400 ", "2400 ", 2400},
      {nullptr, " 0", "38400", "14400", "14400", 14400},
      {"PCB=/dte", "-1", "19200", "2400 ", "19200", 19200},  // lower case: switch off
      {"PCBX=/DTE", "-1", "38400", "2400 ", "2400 ", 2400},
      {nullptr, " 0", "Telne", "Telne", "Telne", 0},  // no speed: the line keeps its own
      {nullptr, " 0", "     ", "-1200", "-1200", 0},
      // Hosts that pad with NUL: the speeds read as if padded with spaces.
      {nullptr, " 0", std::string("9600\0", 5), "14400", "9600", 9600},
      {"PCB=/DTE", "-1", std::string("9600\0", 5), "14400", "9600 ", 9600},
      {nullptr, " 0", "     ", std::string("2400\0", 5), "2400 ", 2400},
  };
  // The NUL rows pass std::string a length of 5, because a plain literal would end at the NUL and
  // give a field of four characters.
  for (const Case& c : cases) {
    StartUpFixture f;
    // HOME stands first, so PCB has to be found by name and not by position. PCBX is a different
    // variable, and its /DTE does not count.
    if (c.env) f.door->platform.environment = {"HOME=/var/bbs", c.env};
    f.drop.ErrorCorrected(c.errorCorrected).Dte(c.dte).Connect(c.connect);
    f.Run();
    std::string label = std::string(c.env ? c.env : "-") + " " + c.dte + "/" + c.connect;
    EXPECT_FALSE(f.s().LocalMode) << label;
    EXPECT_EQ(f.s().ConnectSpeed, c.speedText) << label;
    ASSERT_EQ(f.opener.opened.size(), 1u) << label;
    // Text that yields no positive number, such as "Telne" or "-1200", reaches the opener as speed
    // 0, while ConnectSpeed keeps the text.
    EXPECT_EQ(f.opener.opened[0].speed, c.speed) << label;
    EXPECT_EQ(f.opener.opened[0].where, "stdio");
    EXPECT_NE(f.door->line, nullptr);
  }
}

TEST(StartUp, OnlyTheFirstPcbVariableCounts) {
  StartUpFixture f;
  f.door->platform.environment = {"PCB=/FOO", "PCB=/DTE"};
  f.drop.ErrorCorrected("-1").Dte("19200").Connect("2400 ");
  f.Run();
  EXPECT_EQ(f.opener.opened.at(0).speed, 19200);  // switch off: the DTE-speed rule
  StartUpFixture g;
  g.door->platform.environment = {"PCB=/DTE", "PCB=/FOO"};
  // With /DTE in force and no error correction the connect speed of 2400 is used. Had /FOO
  // counted, the switch would be off and the result 19200.
  g.drop.ErrorCorrected(" 0").Dte("19200").Connect("2400 ");
  g.Run();
  EXPECT_EQ(g.opener.opened.at(0).speed, 2400);
}

TEST(StartUp, PortsChooseTheirLineFromTheSettings) {
  struct Case {
    char port;
    const char* where;
  } cases[] = {
      {'1', "/dev/ttyS0"},
      {'2', "fd:5"},
  };
  for (const Case& c : cases) {
    StartUpFixture f;
    // Both ports are set in the same file, so the port digit alone decides which line is opened.
    // The telnet mode and the caller's character set go to the opener with either port.
    f.files.Put("ZENDARO.INI",
                "COM1 = /dev/ttyS0\nCOM2 = fd:5\nTelnet = no\nCallerCharset = utf8\n");
    f.drop.Port(c.port);
    f.Run();
    ASSERT_EQ(f.opener.opened.size(), 1u);
    EXPECT_EQ(f.opener.opened[0].where, c.where);
    EXPECT_EQ(f.opener.opened[0].telnet, TelnetMode::kOff);
    EXPECT_TRUE(f.opener.opened[0].utf8Caller);
    EXPECT_EQ(f.s().PortName, std::string("COM") + c.port + ":");
  }
}

TEST(StartUp, LocalConsoleOnlyWhenTheTerminalIsNotTheCallers) {
  // Two things are needed for the console to start on a remote visit: a terminal, and a COM1 that
  // leads somewhere else. With "stdio" the SysOp's view would be painted into the caller's own
  // connection.
  struct Case {
    const char* com1;
    bool terminal;
    int starts;
  } cases[] = {
      {"stdio", true, 0},  // the terminal is the caller's line
      {"stdio", false, 0},
      {"/dev/pts/7", true, 1},   // the SysOp watches the visit
      {"/dev/pts/7", false, 0},  // nobody to show it to: headless
  };
  for (const Case& c : cases) {
    StartUpFixture f;
    f.files.Put("ZENDARO.INI", std::string("COM1=") + c.com1 + "\n");
    f.terminal = c.terminal;
    f.Run();
    EXPECT_EQ(f.console.starts, c.starts) << c.com1 << " " << c.terminal;
  }
  StartUpFixture headless;
  // A platform may have no console at all; even with a terminal present the visit must open its
  // line without one.
  headless.door->platform.console = nullptr;
  headless.terminal = true;
  headless.files.Put("ZENDARO.INI", "COM1=/dev/pts/7\n");
  headless.Run();
  EXPECT_NE(headless.door->line, nullptr);
}

// Records what the door offers a monitor.
class RecordingMonitor : public Monitor {
 public:
  bool Publish(int node, const std::string& caller) override {
    // Node and caller are joined, as in "5 JOHN Smith", so that one string compares both.
    published.push_back(std::to_string(node) + " " + caller);
    return true;
  }
  std::vector<std::string> published;
};

TEST(StartUp, RemoteVisitsOfferTheLocalConsoleToAMonitorUnderTheirNode) {
  // Node 0 needs the count form of the std::string constructor, since the literal "\0" would
  // convert to an empty string and leave no byte to set.
  struct Case {
    std::string speed;
    std::string node;  // byte 111 of the drop file
    std::vector<std::string> published;
  } cases[] = {
      {"2400 ", "\x05", {"5 JOHN Smith"}},
      {"2400 ", std::string(1, '\0'), {"0 JOHN Smith"}},  // no node: named by the process
      {"Local", "\x05", {}},                              // the SysOp is at the door's own terminal
  };
  for (const Case& c : cases) {
    StartUpFixture f;
    RecordingMonitor monitor;
    f.door->platform.monitor = &monitor;
    f.drop.Connect(c.speed).Set(111, c.node);
    f.Run();
    EXPECT_EQ(monitor.published, c.published) << c.speed << " node " << c.node;
  }
}

TEST(StartUp, SettingsNotesStayOnTheSysOpsScreenForAMoment) {
  StartUpFixture f;
  f.files.Put("ZENDARO.INI", "Colour = blue\n");
  // The port is left as the sample has it: the connect text alone makes the visit local.
  f.drop.Connect("Local");
  f.Run();
  EXPECT_EQ(f.console.starts, 1);
  EXPECT_EQ(f.console.presents, 1);
  // One Present brings the notes to the terminal, and the three seconds let the SysOp read them
  // before the visit goes on.
  EXPECT_DOUBLE_EQ(f.clock.paused, 3);
  EXPECT_EQ(f.screen.RowText(1, 1, 19), "ZENDARO.INI line 1:");

  StartUpFixture quiet;  // nothing to read, or nobody to read it: no pause
  quiet.drop.Connect("Local");
  quiet.Run();
  StartUpFixture headless;
  headless.files.Put("ZENDARO.INI", "Colour = blue\n");
  headless.Run();
  // A paused time is never negative, so a sum of zero means that neither visit waited.
  EXPECT_DOUBLE_EQ(quiet.clock.paused + headless.clock.paused, 0);
}

TEST(StartUp, LineThatWillNotOpenFailsInTheLineSection) {
  StartUpFixture f;
  f.opener.failCode = kPermissionDenied;
  EXPECT_EQ(f.RunFailing(), kPermissionDenied);
  // 10120 and not 10040: the configuration and the drop file were already dealt with when the line
  // failed.
  EXPECT_EQ(f.door->failure.failLocation, 10120);
  EXPECT_EQ(f.door->line, nullptr);
  EXPECT_TRUE(f.s().DropFileRead);  // the drop file can still be handed back
}

}  // namespace
}  // namespace zendaro::test
