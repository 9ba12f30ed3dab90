// A visit that ends before the caller's line is open: what the SysOp is told, and where.
#include "visit/early_reports.h"

#include <gtest/gtest.h>

#include "support/door_fixture.h"
#include "support/sample_drop_file.h"
#include "visit/visit.h"

namespace zendaro::test {
namespace {

struct EarlyFixture : DoorFixture {
  EarlyFixture() {
    door->platform.args = {"PCBOARD.SYS"};
    door->platform.stdioIsTerminal = [this] { return terminal; };
    files.Put("ZENDARO", "none\r\nno\r\nno\r\n");
    files.Put("PCBOARD.SYS", SampleDropFile().bytes);
  }
  void Run() {
    try {
      RunVisit(*door);
    } catch (const VisitEnded&) {
    }
  }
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
       "zendaro: ZENDARO: No such file or directory", "Zendaro error 53 on line 10040"},
      {"a short configuration", [](EarlyFixture& f) { f.files.Put("ZENDARO", "none\r\n"); },
       "zendaro: ZENDARO: fewer than three lines", "Zendaro error 62 on line 10040"},
      {"no drop file", [](EarlyFixture& f) { f.files.Remove("PCBOARD.SYS"); },
       "zendaro: PCBOARD.SYS: No such file or directory", "Zendaro error 53 on line 10040"},
      {"a short drop file",
       [](EarlyFixture& f) { f.files.Put("PCBOARD.SYS", std::string(100, ' ')); },
       "zendaro: PCBOARD.SYS: shorter than the 128 bytes of a drop file",
       "Zendaro error 62 on line 10040"},
      {"a node directory without a drop file",
       [](EarlyFixture& f) {
         f.files.Put("node1/ZENUSERS", "");
         f.door->platform.args = {"node1/"};
       },
       "zendaro: node1/: no PCBOARD.SYS, DOOR32.SYS, DOOR.SYS, DORINFOn.DEF or CHAIN.TXT in it",
       "Zendaro error 53 on line 10040"},
      {"Bad Com",
       [](EarlyFixture& f) { f.files.Put("PCBOARD.SYS", SampleDropFile().Port('3').bytes); },
       "zendaro: COM3: no such port: the door's lines are COM1 and COM2",
       "Zendaro error 68 on line 10120"},
      {"a DOOR32.SYS comm type that is none",
       [](EarlyFixture& f) {
         f.files.Put("DOOR32.SYS", "7\r\n3\r\n0\r\nB\r\n1\r\nAnn Lee\r\n\r\n0\r\n30\r\n1\r\n1\r\n");
         f.door->platform.args = {"DOOR32.SYS"};
       },
       "zendaro: DOOR32.SYS: comm type 7: not 0, 1 or 2", "Zendaro error 68 on line 10120"},
      {"a line that will not open",
       [](EarlyFixture& f) {
         f.files.Put("ZENDARO.INI", "COM1 = /dev/ttyS9\r\n");
         f.opener.failCode = kDeviceUnavailable;
       },
       "zendaro: /dev/ttyS9 (COM1): cannot be opened", "Zendaro error 68 on line 10120"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EarlyFixture f;
    c.setUp(f);
    f.Run();
    EXPECT_EQ(f.door->sysOpReports, std::vector<std::string>{c.report});
    EXPECT_EQ(f.files.Get("DoorErro.rs!").substr(0, c.errorLog.size()), c.errorLog);
    EXPECT_EQ(f.line.output, "");
  }
}

TEST(EarlyReports, AFailureOnceTheLineIsOpenIsTheCallersToSee) {
  EarlyFixture f;
  ScriptedCaller caller(f.line);
  // The instructions are asked for, and there are none.
  caller.Answer(") to continue? ", "").Answer(") to continue? ", "").Answer("=no? ", "y");
  f.Run();
  EXPECT_EQ(caller.Pending(), 0u) << caller.Waiting();
  EXPECT_NE(f.line.output.find("File not found"), std::string::npos);
  EXPECT_TRUE(f.door->sysOpReports.empty());
}

TEST(EarlyReports, TheTerminalKeepsThemWhenItIsNotTheCallers) {
  struct Case {
    const char* ini;
    char port;
    bool configuration;
    bool terminal;
    bool kept;
  } cases[] = {
      {"COM1 = /dev/ttyS0\r\nCOM2 = /dev/ttyS1\r\n", '3', true, true, true},
      {"COM1 = /dev/ttyS0\r\nCOM2 = /dev/ttyS1\r\n", '3', true, false, false},
      // COM2 is the terminal: the caller may be on it.
      {"COM1 = /dev/ttyS0\r\n", '3', true, true, false},
      {"COM1 = /dev/ttyS0\r\nCOM2 = /dev/ttyS1\r\n", '1', false, true, true},
      {"", '1', false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    EarlyFixture f;
    f.terminal = c.terminal;
    f.files.Put("ZENDARO.INI", c.ini);
    f.files.Put("PCBOARD.SYS", SampleDropFile().Port(c.port).bytes);
    if (!c.configuration) f.files.Remove("ZENDARO");
    f.Run();
    EXPECT_EQ(ReportsBelongOnTerminal(*f.door), c.kept);
  }
  // A local visit's terminal is the SysOp's whatever the settings say.
  EarlyFixture local;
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
