// Start-up from the drop files today's hosts write: DOOR32.SYS and DOOR.SYS fill the Session
// as a PCBOARD.SYS does, and neither is written back.
#include "visit/host_drop_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "support/door_fixture.h"
#include "support/host_drop_file_text.h"
#include "support/line_fakes.h"
#include "support/sample_drop_file.h"
#include "visit/session_drop_file.h"
#include "visit/shell_stats.h"
#include "visit/startup.h"
#include "visit/sysop_keys.h"

namespace zendaro::test {
namespace {

// Starts the door from drop files in several host formats and checks that each fills the same
// Session fields, opens the right line or none, and is left as the host wrote it. Small builders
// make the file texts; HostFixture stores one beside a configuration, names it on the command line
// and sets the clock, and StartUp does the reading. The tests then look at the session, at the
// openings the line opener recorded and, when start-up gives up, at the screen. The last tests
// turn to PCBOARD.SYS itself: its node number and the first name that goes back to the host.
std::string Door32(const std::string& comm, const std::string& real, const std::string& alias,
                   const std::string& emulation = "1", const std::string& handle = "7") {
  // The order of the lines is the format. The tests read back the second line as the handle, 38400
  // as the speed, 1234 as the user record number, 45 as the minutes left and the final 3 as the
  // node.
  return HostFileText(
      {comm, handle, "38400", "Harbour BBS", "1234", real, alias, "30", "45", emulation, "3"});
}

// 52 lines with the ones the door reads given.
std::string DoorSysFile(const std::string& port, const std::string& name,
                        const std::string& graphics = "GR") {
  return DoorSysText({{1, port},
                      {2, "19200"},
                      {4, "2"},
                      {6, "Y"},
                      {7, "Y"},
                      {8, "N"},
                      {10, name},
                      {14, "SECRET"},
                      {19, "42"},
                      {20, graphics},
                      {26, "77"},
                      {38, "Y"},
                      {44, "09:41"}},
                     "x");
}

struct HostFixture : DoorFixture {
  // The default configuration offers time stakes, so a session without the offer shows that the
  // drop file's kind turned it off.
  explicit HostFixture(const std::string& name, const std::string& contents,
                       const std::string& config = "none\r\nYes\r\nNo\r\n") {
    files.Put("ZENDARO", config);
    files.Put(name, contents);
    door->platform.args = {name};
    // DOOR32.SYS holds no logon time, so the visit takes the clock's 08:05. DOOR.SYS brings its
    // own, 09:41, and the two cannot be mixed up.
    clock.Set(8, 5, 0);
  }
  // A reference to the door's own session, so a test that assigns through it changes what
  // WriteDropFile sees later.
  Session& s() { return door->session; }
};

TEST(HostDropFiles, Door32TelnetVisit) {
  // The name is in small letters on purpose: the kind must be recognised whatever the case.
  HostFixture f("door32.sys", Door32("2", "Ann Lee", "annie"));
  StartUp(*f.door);
  const Session& s = f.s();
  EXPECT_EQ(s.DropFileKind, DropFileKind::kDoor32);
  EXPECT_FALSE(s.LocalMode);
  ASSERT_EQ(f.opener.opened.size(), 1u);
  // A socket handed over by the host is asked for as "fd:" and the handle from the second line,
  // not as a COM port.
  EXPECT_EQ(f.opener.opened[0].where, "fd:7");
  EXPECT_EQ(f.opener.opened[0].speed, 38400);
  EXPECT_NE(f.door->line, nullptr);
  EXPECT_EQ(s.ConnectSpeed, "38400");
  // The real name is used although an alias is given. The first name goes to capitals and the last
  // name keeps its own.
  EXPECT_EQ(s.CallerFirstName, "ANN");
  EXPECT_EQ(s.CallerLastName, "Lee");
  EXPECT_EQ(s.CallerName, "ANN Lee");
  EXPECT_FLOAT_EQ(s.SecondsLeft, 45 * 60);
  EXPECT_TRUE(s.GraphicsOn);
  EXPECT_EQ(s.DataBits, 8);
  EXPECT_EQ(s.NodeNumber, 3);
  EXPECT_EQ(s.UserRecordNumber, 1234);
  EXPECT_EQ(f.door->settings.BbsName, "Harbour BBS");  // no installation settings name one
  EXPECT_TRUE(s.DisplayOn);
  EXPECT_FLOAT_EQ(s.CreditMinutes, 0);
  EXPECT_EQ(s.LogonTime, "08:05");
  EXPECT_EQ(s.DropFile.PrinterFlag, " 0");
  EXPECT_EQ(s.DropFile.PageBellFlag, " 0");
  EXPECT_FALSE(s.OfferTimeStakes);  // the configuration offers time; the file cannot pay it
  EXPECT_TRUE(s.DropFileRead);
}

TEST(HostDropFiles, Door32CommTypesAndNames) {
  struct Case {
    std::string comm, real, alias, emulation;
    bool local;
    const char* where;
    const char* first;
    // First and last name with a space between, so "bob" alone gives "BOB " with the space kept.
    // The long name is first cut to 25 characters, "Bartholomew-Fitzgerald Va", and its first name
    // to 15, "BARTHOLOMEW-FIT", which leaves "Va" as the last name. An empty real name lets the
    // alias take its place.
    const char* name;
    bool graphics;
  } cases[] = {
      {"0", "Ann Lee", "annie", "1", true, "", "ANN", "ANN Lee", true},
      {"1", "Ann Lee", "annie", "0", false, "fd:7", "ANN", "ANN Lee", false},
      {"2", "", "Night Owl", "2", false, "fd:7", "NIGHT", "NIGHT Owl", true},
      {"0", "bob", "", "1", true, "", "BOB", "BOB ", true},
      {"0", "jan van dyke", "", "1", true, "", "JAN", "JAN Van dyke", true},
      {"0", "Sysop Sam", "", "1", true, "", "SYSOP", "SYSOP", true},
      // Cut where PCBOARD.SYS's fields would cut it, so the player record is the same one.
      {"0", "Bartholomew-Fitzgerald Vanderhoeven", "", "1", true, "", "BARTHOLOMEW-FIT",
       "BARTHOLOMEW-FIT Va", true},
  };
  for (const Case& c : cases) {
    HostFixture f("DOOR32.SYS", Door32(c.comm, c.real, c.alias, c.emulation));
    StartUp(*f.door);
    EXPECT_EQ(f.s().LocalMode, c.local) << c.comm << c.real;
    // A local visit opens nothing, so the empty list is turned into "" before the first entry is
    // looked at.
    EXPECT_EQ(f.opener.opened.empty() ? "" : f.opener.opened[0].where, c.where) << c.comm;
    EXPECT_EQ(f.s().CallerFirstName, c.first) << c.real;
    EXPECT_EQ(f.s().CallerName, c.name) << c.real;
    EXPECT_EQ(f.s().GraphicsOn, c.graphics) << c.emulation;
    if (c.local) {
      // The file still says 38400. A local visit replaces the speed with the word that PCBOARD.SYS
      // uses.
      EXPECT_EQ(f.s().ConnectSpeed, "Local");
    }
  }
}

// A line opener that knows which descriptors the host handed over.
class HandOverOpener : public FakeLineOpener {
 public:
  HandOverOpener(Line& line, std::vector<int> handedOver)
      : FakeLineOpener(line), handedOver_(std::move(handedOver)) {}
  // Looks the descriptor up in the list given to the constructor. A handle outside the list is the
  // one that may fall back to the standard streams.
  bool IsHandedOver(int fd) const override {
    return std::find(handedOver_.begin(), handedOver_.end(), fd) != handedOver_.end();
  }

 private:
  std::vector<int> handedOver_;
};

// Handle -1 is the host's standard input and output; so is a handle it never handed over,
// when COM1 is a stdio line. Any other handle that was not handed over is tried, and fails.
TEST(HostDropFiles, Door32HandlesThatMeanTheStandardStreams) {
  struct Case {
    const char* comm;
    const char* handle;
    const char* com1;
    const char* where;  // what the line opener is asked for; "" a local visit
  } cases[] = {
      {"2", "-1", "stdio", "stdio"},    {"2", "-1", "/dev/ttyS0", "stdio"},
      {"1", "-1", "stdio", "stdio"},    {"0", "-1", "stdio", "stdio"},
      {"2", "9", "stdio", "stdio"},      // never handed over
      {"2", "9", "/dev/ttyS0", "fd:9"},  // no stdio line: tried as written, and refused
      {"2", "5", "stdio", "fd:5"},       // handed over
      {"0", "5", "stdio", ""},           // a local visit stays one
      {"2", "x", "stdio", "fd:x"},       // no number at all: refused as today
  };
  for (const Case& c : cases) {
    HostFixture f("DOOR32.SYS", HostFileText({c.comm, c.handle, "38400", "B", "1", "Ann Lee", "",
                                              "30", "45", "1", "3"}));
    // Descriptors 0 to 2 are the standard streams and 5 is the one socket handed over, so 9 counts
    // as never given. This opener keeps its own list of openings, which is why the check below
    // does not read f.opener.
    HandOverOpener opener(f.line, {0, 1, 2, 5});
    f.door->platform.lineOpener = &opener;
    f.files.Put("ZENDARO.INI", std::string("COM1 = ") + c.com1 + "\r\n");
    StartUp(*f.door);
    EXPECT_EQ(opener.opened.empty() ? "" : opener.opened[0].where, c.where)
        << c.comm << " " << c.handle << " " << c.com1;
    // Comm type 0 alone does not make the visit local: with handle -1 it is a remote visit over
    // stdio, with handle 5 it is local.
    EXPECT_EQ(f.s().LocalMode, std::string(c.where).empty()) << c.comm << " " << c.handle;
  }
}

TEST(HostDropFiles, DorInfoDefAndChainTxt) {
  struct Case {
    const char* name;
    std::string contents;
    DropFileKind kind;
    const char* where;  // "" a local visit
    const char* first;
    const char* callerName;
    // DORINFOn.DEF gives minutes, so 42 becomes 2520 seconds. CHAIN.TXT gives seconds already,
    // with a fraction, and 1799.5 is kept as it is.
    float seconds;
    // For DORINFOn.DEF the node is the digit in the file's name, 2 for DORINFO2.DEF. CHAIN.TXT has
    // it on its last line here; the short one ends before that and gives 0.
    int node;
    bool graphics;
    // Taken from the line settings: "2400 BAUD,E,7,1" gives 7 and "8N1" gives 8. The short
    // CHAIN.TXT has no such line and gets 8.
    int dataBits;
    const char* bbs;
  } cases[] = {
      {"node2/DORINFO2.DEF",
       HostFileText({"Harbour", "SAM", "SYSOP", "COM1", "19200 BAUD,N,8,1", "0", "ANN", "LEE",
                     "Dock", "1", "30", "42", "-1"}),
       DropFileKind::kDorInfo, "/dev/ttyS0", "ANN", "ANN Lee", 42 * 60, 2, true, 8, "Harbour"},
      {"dorinfo1.def",
       HostFileText({"Harbour", "SAM", "SYSOP", "COM2", "2400 BAUD,E,7,1", "0", "bob", "van dyke",
                     "", "0", "30", "10"}),
       DropFileKind::kDorInfo, "/dev/ttyS1", "BOB", "BOB Van dyke", 10 * 60, 1, false, 7,
       "Harbour"},
      {"DORINFO1.DEF",
       HostFileText({"Harbour", "SAM", "SYSOP", "COM0", "0 BAUD,N,8,1", "0", "ANN", "LEE", "", "1",
                     "30", "42"}),
       DropFileKind::kDorInfo, "", "ANN", "ANN Lee", 42 * 60, 1, true, 8, "Harbour"},
      {"chain.txt", HostFileText({"17",          "annie",
                                  "Ann Lee",     "",
                                  "30",          "F",
                                  "0",           "12/20/26",
                                  "80",          "25",
                                  "30",          "0",
                                  "0",           "1",
                                  "1",           "1799.5",
                                  "/bbs/gfiles", "/bbs/data",
                                  "sysop.log",   "38400",
                                  "2",           "WWIV Harbour",
                                  "Sam",         "0",
                                  "0",           "0",
                                  "0",           "0",
                                  "0",           "8N1",
                                  "38400",       "4"}),
       DropFileKind::kChainTxt, "/dev/ttyS1", "ANN", "ANN Lee", 1799.5f, 4, true, 8,
       "WWIV Harbour"},
      {"CHAIN.TXT",
       HostFileText(
           {"17", "NIGHT OWL", "", "", "", "", "", "", "", "", "", "", "", "0", "0", "600"}),
       DropFileKind::kChainTxt, "", "NIGHT", "NIGHT Owl", 600, 0, false, 8, ""},
  };
  for (const Case& c : cases) {
    HostFixture f(c.name, c.contents);
    // The two ports get different devices, so the path that was opened tells which port the file
    // was understood to name.
    f.files.Put("ZENDARO.INI", "COM1 = /dev/ttyS0\r\nCOM2 = /dev/ttyS1\r\n");
    StartUp(*f.door);
    const Session& s = f.s();
    EXPECT_EQ(s.DropFileKind, c.kind) << c.name;
    EXPECT_EQ(f.opener.opened.empty() ? "" : f.opener.opened[0].where, c.where) << c.name;
    EXPECT_EQ(s.LocalMode, std::string(c.where).empty()) << c.name;
    EXPECT_EQ(s.CallerFirstName, c.first) << c.name;
    EXPECT_EQ(s.CallerName, c.callerName) << c.name;
    EXPECT_FLOAT_EQ(s.SecondsLeft, c.seconds) << c.name;
    EXPECT_EQ(s.NodeNumber, c.node) << c.name;
    EXPECT_EQ(s.GraphicsOn, c.graphics) << c.name;
    EXPECT_EQ(s.DataBits, c.dataBits) << c.name;
    EXPECT_EQ(f.door->settings.BbsName, c.bbs) << c.name;
    EXPECT_FALSE(s.OfferTimeStakes) << c.name;  // the configuration offers time
    // Never written back, whatever the visit did to the caller's time.
    f.s().SecondsLeft = 60;
    // The time left was changed just before, so a write would show up as different contents. The
    // count of writes also catches one that put the same bytes back.
    WriteDropFile(*f.door);
    EXPECT_EQ(f.files.Get(c.name), c.contents) << c.name;
    EXPECT_EQ(f.DropFileWrites(), 0) << c.name;
  }
}

TEST(HostDropFiles, Door32UnknownCommTypeIsABadCom) {
  HostFixture f("DOOR32.SYS", Door32("5", "Ann Lee", ""));
  // True means that StartUp ended the visit and did not return to its caller.
  EXPECT_TRUE(f.RunUntilEnd([&] { StartUp(*f.door); }));
  std::string screen;
  // Gathers the rows into one text, so the check does not depend on the row the message is on.
  for (int row = 1; row <= 23; ++row) screen += f.screen.RowText(row) + "\n";
  EXPECT_THAT(screen, testing::HasSubstr("Bad Com (5) given!")) << screen;
  EXPECT_TRUE(f.opener.opened.empty());
}

TEST(HostDropFiles, Door32BbsNameFromTheSettingsWins) {
  // The file names the board "Harbour BBS", and the settings must win over it.
  HostFixture f("DOOR32.SYS", Door32("0", "Ann Lee", ""));
  f.files.Put("ZENDARO.INI", "BbsName = The Harbour\r\n");
  StartUp(*f.door);
  EXPECT_EQ(f.door->settings.BbsName, "The Harbour");
}

TEST(HostDropFiles, DoorSysOnComPorts) {
  struct Case {
    // The colon and the capitals are optional: "com2" is the same port as "COM2:". COM0 means a
    // local visit.
    const char* port;
    bool local;
    const char* where;
  } cases[] = {
      {"COM0:", true, ""},
      {"COM1:", false, "/dev/ttyS0"},
      {"COM2:", false, "/dev/ttyS1"},
      {"com2", false, "/dev/ttyS1"},
  };
  for (const Case& c : cases) {
    HostFixture f("DOOR.SYS", DoorSysFile(c.port, "Ann Lee"));
    f.files.Put("ZENDARO.INI", "COM1 = /dev/ttyS0\r\nCOM2 = /dev/ttyS1\r\n");
    StartUp(*f.door);
    const Session& s = f.s();
    EXPECT_EQ(s.DropFileKind, DropFileKind::kDoorSys);
    EXPECT_EQ(s.LocalMode, c.local) << c.port;
    EXPECT_EQ(f.opener.opened.empty() ? "" : f.opener.opened[0].where, c.where) << c.port;
    if (!c.local) {
      // Checked for remote visits alone, because a local one leaves the list of openings empty and
      // there is no first entry.
      EXPECT_EQ(f.opener.opened[0].speed, 19200);
    }
    EXPECT_EQ(s.ConnectSpeed, c.local ? "Local" : "19200");
    EXPECT_EQ(s.CallerFirstName, "ANN");
    EXPECT_EQ(s.CallerLastName, "Lee");
    EXPECT_EQ(s.NodeNumber, 2);
    EXPECT_EQ(s.UserRecordNumber, 77);
    EXPECT_FLOAT_EQ(s.SecondsLeft, 42 * 60);
    EXPECT_TRUE(s.DisplayOn);
    // The file's Y and N are kept in PCBOARD.SYS's spelling, "-1" for yes and " 0" for no.
    EXPECT_EQ(s.DropFile.PrinterFlag, "-1");
    EXPECT_EQ(s.DropFile.PageBellFlag, " 0");
    EXPECT_EQ(s.LogonTime, "09:41");
    EXPECT_FALSE(s.OfferTimeStakes);
  }
}

TEST(HostDropFiles, DoorSysGraphicsAndBadCom) {
  struct Case {
    const char* graphics;
    bool on;
    // "7E" means no graphics and also a line of 7 data bits; "NG" turns graphics off but leaves 8.
    int bits;
  } cases[] = {{"GR", true, 8}, {"NG", false, 8}, {"7E", false, 7}};
  for (const Case& c : cases) {
    HostFixture f("DOOR.SYS", DoorSysFile("COM1:", "Ann Lee", c.graphics));
    StartUp(*f.door);
    EXPECT_EQ(f.s().GraphicsOn, c.on) << c.graphics;
    EXPECT_EQ(f.s().DataBits, c.bits) << c.graphics;
    // Must stop the test on failure, since the next line reads the first entry.
    ASSERT_EQ(f.opener.opened.size(), 1u);
    EXPECT_EQ(f.opener.opened[0].dataBits, c.bits);
  }
  // Only COM1 and COM2 have a line: COM12 is no COM1.
  for (std::string port : {"COM3", "COM12"}) {
    HostFixture bad("DOOR.SYS", DoorSysFile(port + ":", "Ann Lee"));
    EXPECT_TRUE(bad.RunUntilEnd([&] { StartUp(*bad.door); })) << port;
    EXPECT_TRUE(bad.opener.opened.empty()) << port;
    // "Bad Com (" has 9 characters and ") given!" has 8, which makes the 17 added to the port's
    // own length. The port is shown without the colon it has in the file.
    EXPECT_EQ(bad.screen.RowText(1).substr(0, port.size() + 17), "Bad Com (" + port + ") given!");
  }
}

TEST(HostDropFiles, NeitherIsWrittenBack) {
  for (const auto& [name, contents] :
       {std::pair<std::string, std::string>{"door32.sys", Door32("0", "Ann Lee", "")},
        {"DOOR.SYS", DoorSysFile("COM0:", "Ann Lee")}}) {
    HostFixture f(name, contents);
    StartUp(*f.door);
    // Time and credit are changed after start-up, so a write-back would have something new to
    // store.
    f.s().SecondsLeft = 60;
    f.s().CreditMinutes = 5;
    WriteDropFile(*f.door);
    EXPECT_EQ(f.files.Get(name), contents) << name;
    EXPECT_EQ(f.DropFileWrites(), 0) << name;
  }
}

TEST(HostDropFiles, StatisticsShowWhatTheFileHas) {
  HostFixture f("DOOR32.SYS", Door32("0", "Ann Lee", ""));
  StartUp(*f.door);
  EXPECT_THAT(UserStatsRow24(*f.door), testing::HasSubstr("Record number: 1234 "));
  // Finding the text at position 0 means that the row starts with it. The gap after the download
  // label is the point: DOOR32.SYS has no such figure, and none is shown.
  EXPECT_EQ(UserStatsRow25(*f.door).rfind("  Allowed download bytes:  Time left:", 0), 0u)
      << UserStatsRow25(*f.door);
  // The fifth line, the user record number, is empty, and the file stops after the minutes on the
  // ninth. The row must leave the number blank and not show a 0.
  HostFixture none("DOOR32.SYS", HostFileText({"0", "0", "0", "B", "", "Ann Lee", "", "", "9"}));
  StartUp(*none.door);
  EXPECT_THAT(UserStatsRow24(*none.door), testing::HasSubstr("Record number:    Password"))
      << UserStatsRow24(*none.door);
}

// Hosts write the node as a binary byte; 255 sends the door to the 16-bit field at offset 146
// of the extended record, when the file reaches that far.
TEST(HostDropFiles, NodeNumberFromPcBoardSys) {
  const std::string record = SampleDropFile().bytes;
  auto extended = [&record](size_t length, int16_t node) {
    std::string tail(length - record.size(), 'x');
    // The tail begins at byte 128 of the file, so offset 146 is 18 bytes into it. A length of 148
    // gives a tail of 20 bytes with the node in the last two; 147 leaves room for just one of
    // them, so the number is not put in and the node must come out as 0.
    if (length >= 148) tail.replace(146 - record.size(), 2, Int16Bytes(node));
    return tail;
  };
  struct Case {
    const char* name;
    unsigned char byte;
    std::string tail;  // bytes after the 128-byte record
    int node;
  } cases[] = {
      {"node 1", 1, "", 1},
      {"node 7", 7, "", 7},
      {"the highest in a byte", 254, "", 254},
      {"none", 0, "", 0},
      {"a byte, not a digit", '1', "", 49},
      {"255, extended record", 255, extended(148, 300), 300},
      {"255, extended record with more", 255, extended(400, 1027), 1027},
      {"255, field cut short", 255, extended(147, 0), 0},
      {"255, no extended record", 255, "", 0},
      {"a byte with an extended record", 9, extended(148, 300), 9},
  };
  for (const Case& c : cases) {
    std::string bytes = record;
    // The node is the byte at offset 111. It has to be read back without a sign, or 254 would come
    // out as -2 where char is signed. The digit '1' is the byte 49, and so node 49.
    bytes[111] = static_cast<char>(c.byte);
    HostFixture f("PCBOARD.SYS", bytes + c.tail);
    StartUp(*f.door);
    // The extended field counts for 255 alone: byte 9 with 300 in the extended record stays node
    // 9.
    EXPECT_EQ(f.s().NodeNumber, c.node) << c.name;
  }
}

// The visit uses the first name in capitals; PCBOARD.SYS goes back with the host's own bytes.
TEST(HostDropFiles, PcBoardFirstNameGoesBackAsTheHostWroteIt) {
  const std::string bytes =
      SampleDropFile().FirstName(Padded("Ann", 15)).FullName(Padded("Ann Lee", 25)).bytes;
  HostFixture f("PCBOARD.SYS", bytes);
  StartUp(*f.door);
  EXPECT_EQ(f.s().CallerFirstName, "ANN");
  EXPECT_EQ(f.s().CallerLastName, "Lee");
  WriteDropFile(*f.door);
  // The first name field is the 15 bytes from offset 25. It must hold "Ann" and its padding again,
  // not the "ANN" that the session uses.
  EXPECT_EQ(f.files.Get("PCBOARD.SYS").substr(25, 15), Padded("Ann", 15));
}

}  // namespace
}  // namespace zendaro::test
