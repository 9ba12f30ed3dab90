// A visit that ends before the caller's line is open: what the SysOp is told, and where.
#include "visit/early_reports.h"

#include <gtest/gtest.h>

#include "support/door_fixture.h"
#include "support/line_fakes.h"
#include "support/sample_drop_file.h"
#include "visit/visit.h"

namespace zendaro::test {
namespace {

// Runs visits that fail early and checks who is told: the SysOp's reports, the error log
// DoorErro.rs!, the caller's line and the player file. The fixture starts with a usable
// configuration, a sample PCBOARD.SYS and a terminal; a case changes part of that and then runs
// the visit, so its changes must come before Run. The location in a report tells the stage
// reached: 10040 for the configuration or the drop file's contents, 10120 for the caller's line,
// 10420 for the instructions. The last test asks whether the terminal may show the reports, which
// depends on the port the caller came in on.
struct EarlyFixture : DoorFixture {
  EarlyFixture() {
    door->platform.args = {"PCBOARD.SYS"};
    // The lambda reads the field when it is called, not now, so a test can still change it after
    // the fixture is built. It captures this, so the fixture must not be copied or moved.
    door->platform.stdioIsTerminal = [this] { return terminal; };
    files.Put("ZENDARO", "none\r\nno\r\nno\r\n");
    files.Put("PCBOARD.SYS", SampleDropFile().bytes);
  }
  void Run() { RunVisit(*door); }
  bool terminal = true;
};

TEST(EarlyReports, EachNamesTheFileOrDeviceAndTheReason) {
  struct Case {
    const char* name;
    std::function<void(EarlyFixture&)> setUp;
    std::string report;
    std::string errorLog;  // its start
  } cases[] = {
      {"no configuration", [](EarlyFixture& f) { f.files.Remove("ZENDARO"); },
       "zendaro: ZENDARO: No such file or directory (failure 53, line 10040)",
       "Zendaro error 53 on line 10040"},
      {"a short configuration", [](EarlyFixture& f) { f.files.Put("ZENDARO", "none\r\n"); },
       "zendaro: ZENDARO: fewer than three lines (failure 62, line 10040)",
       "Zendaro error 62 on line 10040"},
      {"no drop file", [](EarlyFixture& f) { f.files.Remove("PCBOARD.SYS"); },
       "zendaro: PCBOARD.SYS: No such file or directory (failure 53, line 10040)",
       "Zendaro error 53 on line 10040"},
      {"a short drop file",
       [](EarlyFixture& f) { f.files.Put("PCBOARD.SYS", std::string(100, ' ')); },
       "zendaro: PCBOARD.SYS: shorter than the 128 bytes of a drop file (failure 62, line 10040)",
       "Zendaro error 62 on line 10040"},
      {"a node directory without a drop file",
       [](EarlyFixture& f) {
         // A file that is no drop file is all node1/ holds, so the search of the directory comes
         // up empty. The PCBOARD.SYS beside it must not be taken instead.
         f.files.Put("node1/ZENUSERS", "");
         f.door->platform.args = {"node1/"};
       },
       "zendaro: node1/: no PCBOARD.SYS, DOOR32.SYS, DOOR.SYS, DORINFOn.DEF or CHAIN.TXT in it "
       "(failure 53, line 10040)",
       "Zendaro error 53 on line 10040"},
      {"Bad Com",
       [](EarlyFixture& f) { f.files.Put("PCBOARD.SYS", SampleDropFile().Port('3').bytes); },
       "zendaro: COM3: no such port: the door's lines are COM1 and COM2 (failure 68, line 10120)",
       "Zendaro error 68 on line 10120"},
      {"a DOOR32.SYS comm type that is none",
       [](EarlyFixture& f) {
         // Everything after the first line is usable, the caller's name included, so the comm type
         // 7 is the reason for the failure.
         f.files.Put("DOOR32.SYS", "7\r\n3\r\n0\r\nB\r\n1\r\nAnn Lee\r\n\r\n0\r\n30\r\n1\r\n1\r\n");
         f.door->platform.args = {"DOOR32.SYS"};
       },
       "zendaro: DOOR32.SYS: comm type 7: not 0, 1 or 2 (failure 68, line 10120)",
       "Zendaro error 68 on line 10120"},
      {"a line that will not open",
       [](EarlyFixture& f) {
         // Naming a device for COM1 lets the report give both the device and the port.
         f.files.Put("ZENDARO.INI", "COM1 = /dev/ttyS9\r\n");
         f.opener.failCode = kDeviceUnavailable;
       },
       "zendaro: /dev/ttyS9 (COM1): cannot be opened (failure 68, line 10120)",
       "Zendaro error 68 on line 10120"},
      {"a caller without a name",
       [](EarlyFixture& f) {
         // The blanks fill both name fields, 15 and 25 characters, so the record keeps its length
         // and does not fail as a short drop file.
         f.files.Put(
             "PCBOARD.SYS",
             SampleDropFile().FirstName(std::string(15, ' ')).FullName(std::string(25, ' ')).bytes);
       },
       "zendaro: PCBOARD.SYS: no caller name in it (failure 62, line 10040)",
       "Zendaro error 62 on line 10040"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EarlyFixture f;
    c.setUp(f);
    f.Run();
    EXPECT_EQ(f.door->sysOpReports, std::vector<std::string>{c.report});
    // The log line goes on with a time and a date, so it is compared just as far as the expected
    // start reaches.
    EXPECT_EQ(f.files.Get("DoorErro.rs!").substr(0, c.errorLog.size()), c.errorLog);
    EXPECT_EQ(f.line.output, "");
    EXPECT_FALSE(f.files.Has("ZENUSERS"));
  }
}

// A drop file of any kind whose caller has no name is a bad drop file: the caller goes back
// (a PCBOARD.SYS is written back) and no nameless player is made.
TEST(EarlyReports, ANamelessCallerIsHandedBack) {
  struct Case {
    const char* file;
    std::string bytes;
  } cases[] = {
      {"PCBOARD.SYS",
       SampleDropFile().FirstName(std::string(15, '\0')).FullName(std::string(25, ' ')).bytes},
      {"DOOR32.SYS", "2\r\n3\r\n0\r\nB\r\n1\r\n  \r\n \r\n0\r\n30\r\n1\r\n1\r\n"},
      {"DOOR.SYS", std::string("COM1:\r\n2400\r\n8\r\n1\r\nN\r\nY\r\nN\r\nN\r\nN\r\n   \r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EarlyFixture f;
    // For PCBOARD.SYS this replaces the fixture's sample. In the other cases the sample stays,
    // with a good name in it, and must not be used in place of the file named on the command line.
    f.files.Put(c.file, c.bytes);
    f.door->platform.args = {c.file};
    f.Run();
    EXPECT_EQ(f.door->sysOpReports,
              std::vector<std::string>{"zendaro: " + std::string(c.file) +
                                       ": no caller name in it (failure 62, line 10040)"});
    // 30 is the length of the expected text, which leaves out the time and date after it.
    EXPECT_EQ(f.files.Get("DoorErro.rs!").substr(0, 30), "Zendaro error 62 on line 10040");
    EXPECT_FALSE(f.files.Has("ZENUSERS"));
    // The name is checked before the line is opened, so the failure carries 10040 and not 10120.
    EXPECT_TRUE(f.opener.opened.empty());
    // Only PCBOARD.SYS is ever written back.
    EXPECT_EQ(f.DropFileWrites(), std::string(c.file) == "PCBOARD.SYS" ? 1 : 0);
  }
}

TEST(EarlyReports, AFailureOnceTheLineIsOpenIsTheCallersToSeeAndTheSysOpsToo) {
  EarlyFixture f;
  ScriptedCaller caller(f.line);
  // The instructions are asked for, and there are none.
  caller.Answer(") to continue? ", "").Answer(") to continue? ", "").Answer("=no? ", "y");
  f.Run();
  // With no answer left over, the visit got as far as the last prompt, where "y" asks for the
  // instructions. If it stopped sooner, the message shows what the script still waited for.
  EXPECT_EQ(caller.Pending(), 0u) << caller.Waiting();
  // The caller gets the general wording, while the SysOp's report names the file.
  EXPECT_NE(f.line.output.find("File not found"), std::string::npos);
  EXPECT_EQ(f.door->sysOpReports,
            std::vector<std::string>{
                "zendaro: ZENDARO.INS: No such file or directory (failure 53, line 10420)"});
}

TEST(EarlyReports, TheTerminalKeepsThemWhenItIsNotTheCallers) {
  struct Case {
    const char* name;
    const char* ini;
    // The port digit written into PCBOARD.SYS. A port the settings leave out is a stdio line, so
    // this decides whether the terminal could be the caller's.
    char port;
    bool configuration;
    bool lineFails;
    bool terminal;
    // What ReportsBelongOnTerminal must answer once the visit is over.
    bool kept;
  } cases[] = {
      {"Bad Com", "COM1 = /dev/ttyS0\r\nCOM2 = /dev/ttyS1\r\n", '3', true, false, true, true},
      {"no terminal", "COM1 = /dev/ttyS0\r\nCOM2 = /dev/ttyS1\r\n", '3', true, false, false, false},
      // COM2 is the terminal, but the drop file names COM3: no line is the caller's.
      {"Bad Com beside a stdio COM2", "COM1 = /dev/ttyS0\r\n", '3', true, false, true, true},
      {"no configuration", "COM1 = /dev/ttyS0\r\nCOM2 = /dev/ttyS1\r\n", '1', false, false, true,
       true},
      // Before the drop file is read nobody is being served, whatever the settings say.
      {"no configuration, stdio lines", "", '1', false, false, true, true},
      // The drop file names COM1: only COM1's line can be the caller's.
      {"COM1's device fails, COM2 stdio", "COM1 = /dev/ttyS0\r\n", '1', true, true, true, true},
      {"COM2's stdio line fails", "COM1 = /dev/ttyS0\r\n", '2', true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EarlyFixture f;
    f.terminal = c.terminal;
    f.files.Put("ZENDARO.INI", c.ini);
    f.files.Put("PCBOARD.SYS", SampleDropFile().Port(c.port).bytes);
    if (!c.configuration) f.files.Remove("ZENDARO");
    if (c.lineFails) f.opener.failCode = kDeviceUnavailable;
    f.Run();
    // Stops here unless there is exactly one report, as the question below is about where it goes.
    ASSERT_EQ(f.door->sysOpReports.size(), 1u);
    // In the last case the caller is on COM2 and the settings name just COM1, so COM2 is stdio,
    // the terminal may be the caller's, and the answer is no. With the same settings and a caller
    // on COM1 it is yes.
    EXPECT_EQ(ReportsBelongOnTerminal(*f.door), c.kept);
  }
  // A local visit's terminal is the SysOp's whatever the settings say.
  EarlyFixture local;
  // No visit is run for this part. The note and the two session flags below are set by hand, and
  // without a ZENDARO.INI neither port has a device named for it.
  local.files.Put("PCBOARD.SYS", SampleDropFile().Connect("Local").bytes);
  local.files.Put("ZENDARO.INS", "x");
  NoteForSysOp(*local.door, "ZENDARO.INS", "Permission denied");
  local.door->session.DropFileRead = true;
  local.door->session.LocalMode = true;
  EXPECT_TRUE(PossibleCallerLines(*local.door).empty());
  EXPECT_TRUE(ReportsBelongOnTerminal(*local.door));
}

}  // namespace
}  // namespace zendaro::test
