#include "visit/failure_handler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "console/input.h"
#include "console/output.h"
#include "console/paging.h"
#include "game/settlement.h"
#include "game/visit_records.h"
#include "os/errno_codes.h"
#include "os/posix_files.h"
#include "records/game_log.h"
#include "support/colour_bytes.h"
#include "support/door_fixture.h"
#include "support/failure_code.h"
#include "support/failure_report.h"
#include "support/line_fakes.h"
#include "support/other_node.h"
#include "support/sample_drop_file.h"
#include "visit/session_drop_file.h"
#include "visit/sysop_keys.h"
#include "visit/visit.h"
#include "visit/ways_out.h"

namespace zendaro {
namespace {

using test::DoorFixture;
using test::FailureReportBytes;
using test::FaultyFiles;
using test::FaultyLine;
using test::kGreen;
using test::kMagenta;

// Runs `body` the way the visit does: a failure reaching the top goes to the handler, and
// the visit's end to its way out. Returns the program's exit code once the visit ended (0),
// or -1 when it did not end.
int RunFailing(DoorFixture& f, const std::function<void()>& body) {
  const bool ended = f.RunUntilEnd([&] {
    try {
      Section top(*f.door, 1);
      body();
    } catch (const DoorFailure& failure) {
      HandleFailure(*f.door, failure);
    }
  });
  return ended ? 0 : -1;
}

void OpenMissing(Door& door, int location, const std::string& name) {
  Section section(door, location);
  door.files().Open(name, OpenMode::kRead);
}

// A door whose drop file has been read, on an open remote line.
struct RemoteDoor : DoorFixture {
  RemoteDoor() {
    Remote();
    files.Put("PCBOARD.SYS", test::SampleDropFile().bytes);
    door->session.DropFilePath = "PCBOARD.SYS";
    ReadDropFile(*door);
    BindSysOpKeys(*door);
  }
  // Makes the caller's line fail; the returned wrapper stays owned by the door.
  FaultyLine& FailLine(int failCount, size_t partialBytes = 0, int err = EIO) {
    auto faulty = std::make_unique<FaultyLine>(line);
    FaultyLine& ref = *faulty;
    ref.failAfterBytes = static_cast<int64_t>(line.output.size());
    ref.failCount = failCount;
    ref.partialBytes = partialBytes;
    ref.failErrno = err;
    door->line = std::move(faulty);
    return ref;
  }
};

TEST(FailureHandler, MissingInstructionsAreReportedLoggedAndEndTheVisit) {
  RemoteDoor f;
  f.keyboard.Press(ExtendedKey(kScanF1));  // must not be serviced once the failure is handled
  int exitCode = RunFailing(f, [&] { ShowTextFile(*f.door, "ZENDARO.INS"); });

  EXPECT_EQ(exitCode, 0);
  const std::string report = FailureReportBytes(kGreen + "File not found", 53, 10420, kGreen);
  EXPECT_EQ(f.line.output.substr(0, report.size()), report);
  // Then the way out: the drop file goes back and the caller gets the farewell.
  EXPECT_NE(f.line.output.find("Have a good afternoon, \x1b[1;31mJOHN\x1b[1;37m. Returning to "
                               "\x1b[1;34mTest BBS\x1b[1;37m ...\r\n\r",
                               report.size()),
            std::string::npos);
  EXPECT_EQ(f.DropFileWrites(), 1);
  EXPECT_EQ(f.screen.RowText(1, 1, 14), "File not found");
  EXPECT_EQ(f.screen.RowText(3, 1, 31), "Number 53 occurred, line 10420.");
  EXPECT_EQ(f.files.Get("DoorErro.rs!"),
            "Zendaro error 53 on line 10420 at 14:30:00 on 06-01-1989\r\n");
  EXPECT_TRUE(f.door->failure.pending);
  EXPECT_EQ(f.door->failure.code, 53);
  EXPECT_EQ(f.door->failure.location, 10420);
  EXPECT_TRUE(f.line.closed);
  EXPECT_EQ(f.line.dtrRaised, 1);
  EXPECT_FLOAT_EQ(f.door->session.SecondsLeft, 1800);  // F1 was not run
  EXPECT_EQ(f.door->traps.Mode(), KeyMode::kFailure);
}

// With the local display switched off the caller gets the report as always, and the local
// screen shows it all the same: it is the SysOp's to read.
TEST(FailureHandler, TheReportReachesTheLocalScreenWithTheDisplayOff) {
  RemoteDoor f;
  f.door->session.DisplayOn = false;
  EXPECT_EQ(RunFailing(f, [&] { OpenMissing(*f.door, 10420, "ZENDARO.INS"); }), 0);
  EXPECT_EQ(f.line.output.substr(0, kGreen.size() + 14), kGreen + "File not found");
  EXPECT_EQ(f.screen.RowText(1, 1, 14), "File not found");
  EXPECT_EQ(f.screen.RowText(2, 1, 30), "Tell the SysOp: Zendaro error.");
  EXPECT_EQ(f.screen.RowText(3, 1, 31), "Number 53 occurred, line 10420.");
}

TEST(FailureHandler, FailureBeforeTheDropFileIsReadStaysOnTheLocalScreen) {
  DoorFixture f;  // nothing is open yet: not local, no line, no drop file
  f.door->platform.args = {"PCBOARD.SYS"};
  f.files.Put("PCBOARD.SYS", test::SampleDropFile().bytes);
  RunVisit(*f.door);

  EXPECT_EQ(f.screen.RowText(1, 1, 15), "File not found ");
  EXPECT_EQ(f.screen.RowText(2, 1, 31), "Tell the SysOp: Zendaro error. ");
  EXPECT_EQ(f.screen.RowText(3, 1, 32), "Number 53 occurred, line 10040. ");
  EXPECT_EQ(f.line.touches, 0);
  EXPECT_EQ(f.files.Get("DoorErro.rs!"),
            "Zendaro error 53 on line 10040 at 14:30:00 on 06-01-1989\r\n");
  // The drop file was neither read nor written back; only the error log was written.
  EXPECT_EQ(f.files.log, (std::vector<std::string>{"open ZENDARO.INI", "open ZENDARO",
                                                   "open DoorErro.rs!", "append DoorErro.rs! 58"}));
  EXPECT_EQ(f.files.Get("PCBOARD.SYS"), test::SampleDropFile().bytes);
  EXPECT_EQ(f.DropFileWrites(), 0);
}

TEST(FailureHandler, ALineThatWouldNotOpenHandsTheDropFileBackWithoutAFarewell) {
  DoorFixture f;
  f.door->platform.args = {"PCBOARD.SYS"};
  f.files.Put("ZENDARO", "none\r\nY\r\nY\r\n");
  f.files.Put("PCBOARD.SYS", test::SampleDropFile().bytes);
  f.opener.failCode = kDeviceUnavailable;
  RunVisit(*f.door);
  EXPECT_EQ(f.screen.RowText(2, 1, 30), "Tell the SysOp: Zendaro error.");
  EXPECT_EQ(f.screen.RowText(3, 1, 31), "Number 68 occurred, line 10120.");
  EXPECT_EQ(f.screen.RowText(4), std::string(80, ' '));  // no farewell, no carrier message
  EXPECT_EQ(f.DropFileWrites(), 1);
  EXPECT_EQ(f.line.touches, 0);
  EXPECT_EQ(f.files.Get("DoorErro.rs!"),
            "Zendaro error 68 on line 10120 at 14:30:00 on 06-01-1989\r\n");
}

TEST(FailureHandler, ARecordLockedByAnotherNodeIsPermissionDenied) {
  RemoteDoor f;
  f.door->session.NetworkMode = true;
  PlayerRecord record{"JOHN", "Smith", 100, "6", "y"};
  f.files.Put(kPlayerFileName, EncodePlayer(record));
  test::OtherNode otherNode(f.files, kPlayerFileName);
  ASSERT_TRUE(otherNode.Hold(0, kPlayerRecordSize));

  EXPECT_EQ(RunFailing(f, [&] { WritePlayer(*f.door, 1, record); }), 0);
  const std::string report = FailureReportBytes(kGreen + "Permission denied", 70, 1, kGreen);
  EXPECT_EQ(f.line.output.substr(0, report.size()), report);
  EXPECT_EQ(f.files.Get("DoorErro.rs!"),
            "Zendaro error 70 on line 1 at 14:30:05 on 06-01-1989\r\n");
  // The SysOp's line says which file and why.
  EXPECT_EQ(f.door->sysOpReports,
            std::vector<std::string>{
                "zendaro: ZENUSERS: a record is locked elsewhere (failure 70, line 1)"});
}

TEST(FailureHandler, FileFailuresAreNamedOrShownAsAnEmptyLine) {
  struct Case {
    int err;
    const char* path;
    int code;
    const char* firstLine;
  } cases[] = {
      {EAGAIN, "ZENUSERS", 70, "Permission denied"},  // a record locked by another node
      {EACCES, "ZENUSERS", 70, "Permission denied"},
      {ENAMETOOLONG, "ZENUSERS", 64, "Bad file name"},
      {EIO, "ZENDARO.LOG", 72, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    RemoteDoor f;
    f.door->session.NetworkMode = true;
    FaultyFiles faulty(f.files);
    faulty.failPath = c.path;
    faulty.failErrno = c.err;
    f.door->platform.files = &faulty;
    EXPECT_EQ(RunFailing(f, [&] { f.door->files().Open(c.path, OpenMode::kAppend); }), 0);
    const std::string report = FailureReportBytes(kGreen + c.firstLine, c.code, 1, kGreen);
    EXPECT_EQ(f.line.output.substr(0, report.size()), report);
    EXPECT_EQ(f.files.Get("DoorErro.rs!"), "Zendaro error " + std::to_string(c.code) +
                                               " on line 1 at 14:30:00 on 06-01-1989\r\n");
  }
}

TEST(FailureHandler, DiskFullWhileLoggingTheGame) {
  RemoteDoor f;
  f.ScoreGameInProgress();
  f.door->session.Game.callerBalance = 150;
  f.door->session.Game.opponent.balance = 950;
  FaultyFiles faulty(f.files);
  faulty.failPath = kGameLogName;
  faulty.failErrno = ENOSPC;
  f.door->platform.files = &faulty;

  EXPECT_EQ(RunFailing(f, [&] { SettleGame(*f.door); }), 0);
  const std::string report = FailureReportBytes(kGreen + "Disk full", 61, 1, kGreen);
  EXPECT_EQ(f.line.output.substr(0, report.size()), report);
  EXPECT_EQ(f.files.Get("DoorErro.rs!"),
            "Zendaro error 61 on line 1 at 14:30:00 on 06-01-1989\r\n");
  EXPECT_EQ(f.DropFileWrites(), 1);
}

// The settlement is its own section wherever it is started from: F7's settlement failing
// on the game log is reported at the settlement's location, not at the key's.
TEST(FailureHandler, DiskFullWhileF7SettlesIsTheSettlementsFailure) {
  RemoteDoor f;
  f.ScoreGameInProgress();
  FaultyFiles faulty(f.files);
  faulty.failPath = kGameLogName;
  faulty.failErrno = ENOSPC;
  f.door->platform.files = &faulty;
  f.keyboard.Press(ExtendedKey(kScanF7));

  EXPECT_EQ(RunFailing(f, [&] { PutText(*f.door, "Your bet?"); }), 0);
  EXPECT_TRUE(f.door->leaving.sysOpReturned);
  EXPECT_THAT(f.line.output, testing::HasSubstr(kGreen + "Number 61 occurred, line 1.\r\n\r"));
  EXPECT_EQ(f.files.Get("DoorErro.rs!"),
            "Zendaro error 61 on line 1 at 14:30:00 on 06-01-1989\r\n");
}

TEST(FailureHandler, ADropFileThatCannotBeWrittenStillEndsTheVisitOrderly) {
  RemoteDoor f;
  FaultyFiles faulty(f.files);
  faulty.failPath = "PCBOARD.SYS";
  faulty.failErrno = EACCES;
  f.door->platform.files = &faulty;
  // The drop file's failure is reported where the way out meets it; the farewell follows.
  f.TakeWayOutFor(EndReason::kFinished);
  const std::string report = FailureReportBytes(kGreen + "Permission denied", 70, 10410, kGreen);
  EXPECT_EQ(f.line.output.substr(0, report.size()), report);
  EXPECT_NE(f.line.output.find("Have a good afternoon, ", report.size()), std::string::npos);
  EXPECT_EQ(f.DropFileWrites(), 0);
  EXPECT_EQ(f.files.Get("DoorErro.rs!"),
            "Zendaro error 70 on line 10410 at 14:30:00 on 06-01-1989\r\n");
  EXPECT_TRUE(f.line.closed);
  EXPECT_EQ(f.line.dtrRaised, 1);
}

TEST(FailureHandler, ACarrierLostUnderTheReportTakesTheCarrierDroppedExit) {
  RemoteDoor f;
  int exitCode = RunFailing(f, [&] {
    f.line.carrier = false;
    OpenMissing(*f.door, 10420, "ZENDARO.INS");
  });
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(f.screen.RowText(2, 1, 39), "Carrier dropped! Returning to Test BBS ");
  EXPECT_EQ(f.files.Get("DoorErro.rs!"),
            "Zendaro error 53 on line 10420 at 14:30:00 on 06-01-1989\r\n");
  EXPECT_EQ(f.DropFileWrites(), 1);
  EXPECT_TRUE(f.line.closed);
}

TEST(FailureHandler, NineSerialFailuresAreResumedSilentlyTheTenthEndsTheVisit) {
  RemoteDoor f;
  FaultyLine& faulty = f.FailLine(9, 2);  // each failing write still gets two bytes out
  PutText(*f.door, "Place your bet");
  // Resumed where each write stopped: every byte once, in order.
  EXPECT_EQ(f.TakeOutput(), kGreen + "Place your bet");
  EXPECT_EQ(faulty.failures, 9);
  EXPECT_EQ(f.door->failure.ioRetryCount, 9);
  EXPECT_FALSE(f.door->failure.pending);

  faulty.failCount = 1;  // one more, much later in the visit
  faulty.partialBytes = 0;
  faulty.failAfterBytes = static_cast<int64_t>(faulty.written);
  int exitCode = RunFailing(f, [&] {
    PutText(*f.door, "again");
    FlushOutput(*f.door);
  });
  EXPECT_EQ(exitCode, 0);
  // The report selects no colour: its first line goes without one after the line's fault.
  const std::string report = FailureReportBytes("Comm Port I/O Error", 57, 10200, kGreen);
  EXPECT_EQ(f.line.output.substr(0, report.size()), report);
  EXPECT_EQ(f.files.Get("DoorErro.rs!"),
            "Zendaro error 57 on line 10200 at 14:30:00 on 06-01-1989\r\n");
}

// Reads the caller's line through the inner one, but its first `failures` reads (-1: every
// read) fail with a device I/O error.
class FailingReads : public test::LineWrapper {
 public:
  FailingReads(Line& inner, int failures) : LineWrapper(inner), failures_(failures) {}
  size_t BytesWaiting() override {
    Fail();
    return LineWrapper::BytesWaiting();
  }
  int ReadByte() override {
    Fail();
    return LineWrapper::ReadByte();
  }
  int failed = 0;

 private:
  void Fail() {
    if (failures_ == 0) return;
    if (failures_ > 0) --failures_;
    ++failed;
    throw DoorFailure(kDeviceIoError);
  }
  int failures_;
};

// A read fault on the caller's line is as passing as a write fault: retried silently under the
// same count of nine in a visit; the tenth ends the visit as PollKeys' failure.
TEST(FailureHandler, ReadFaultsAreRetriedSilentlyUnderTheVisitsCountOfNine) {
  struct Case {
    const char* name;
    int earlier;   // faults retried earlier in the visit (writes among them)
    int failures;  // reads that fail now
    bool reported;
  } cases[] = {
      {"one fault", 0, 1, false},
      {"the ninth of the visit", 7, 2, false},
      {"the tenth of the visit", 8, 2, true},
      {"a line whose reads fail for good", 0, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemoteDoor f;
    f.door->failure.ioRetryCount = c.earlier;
    auto reads = std::make_unique<FailingReads>(f.line, c.failures);
    FailingReads& line = *reads;
    f.door->line = std::move(reads);
    f.line.Type("ab\r");
    std::string reply;
    const int exitCode = RunFailing(f, [&] { reply = ReadReply(*f.door, "? "); });
    if (!c.reported) {
      EXPECT_EQ(exitCode, -1);
      EXPECT_EQ(reply, "ab");
      EXPECT_EQ(f.TakeOutput(),
                kGreen + "? " + kMagenta + "a" + kMagenta + "b" + kMagenta + "\r\r\n\r");
      EXPECT_EQ(f.door->failure.ioRetryCount, c.earlier + c.failures);
      EXPECT_FALSE(f.files.Has("DoorErro.rs!"));
      continue;
    }
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(f.door->failure.ioRetryCount, 10);
    EXPECT_EQ(line.failed, 10 - c.earlier);
    // The report takes the colour in effect: the reply's magenta.
    const std::string report =
        FailureReportBytes(kGreen + "? " + kMagenta + "Comm Port I/O Error", 57, 10246, kGreen);
    EXPECT_EQ(f.line.output.substr(0, report.size()), report);
    EXPECT_EQ(f.files.Get("DoorErro.rs!"),
              "Zendaro error 57 on line 10246 at 14:30:00 on 06-01-1989\r\n");
  }
}

TEST(FailureHandler, ADeadLineUnderTheReportStillFinishesTheExit) {
  RemoteDoor f;
  f.FailLine(-1);  // fails for good
  int exitCode = RunFailing(f, [&] {
    PutNewLine(*f.door, "Your cards:");
    FlushOutput(*f.door);
  });
  EXPECT_EQ(exitCode, 0);
  EXPECT_GE(f.door->failure.ioRetryCount, 10);
  EXPECT_EQ(f.line.output, "");
  // The SysOp saw the line as it was gathered, and still sees the whole report after it.
  EXPECT_EQ(f.screen.RowText(1, 1, 11), "Your cards:");
  EXPECT_EQ(f.screen.RowText(2, 1, 19), "Comm Port I/O Error");
  EXPECT_EQ(f.screen.RowText(3, 1, 30), "Tell the SysOp: Zendaro error.");
  EXPECT_EQ(f.screen.RowText(4, 1, 31), "Number 57 occurred, line 10170.");
  EXPECT_EQ(f.DropFileWrites(), 1);  // before the farewell, which the line refused
  EXPECT_EQ(f.files.Get("DoorErro.rs!"),
            "Zendaro error 57 on line 10170 at 14:30:00 on 06-01-1989\r\n");
  EXPECT_TRUE(f.line.closed);
  EXPECT_EQ(f.line.dtrRaised, 1);
}

TEST(FailureHandler, OnlyDeviceErrorsOfTheConsoleSectionsAreRetried) {
  {
    RemoteDoor f;  // a write outside the console operations: reported at once, unnamed
    f.FailLine(1);
    RunFailing(f, [&] {
      Section chat(*f.door, 10250);
      WriteToLine(*f.door, "Hello");
      FlushOutput(*f.door);
    });
    EXPECT_EQ(f.door->failure.ioRetryCount, 0);
    EXPECT_EQ(f.door->failure.location, 10250);
    EXPECT_EQ(f.line.output.substr(0, 3 + kGreen.size()), "\r\n\r" + kGreen);
  }
  {
    RemoteDoor f;  // the device gone: no retry
    f.FailLine(1, 0, ENODEV);
    RunFailing(f, [&] {
      PutText(*f.door, "x");
      FlushOutput(*f.door);
    });
    EXPECT_EQ(f.door->failure.ioRetryCount, 0);
    EXPECT_EQ(f.door->failure.code, 68);
    EXPECT_EQ(f.door->failure.location, 10200);
  }
}

TEST(FailureHandler, AnUnnamedFailureShowsTheTextThatWasAboutToBeShown) {
  struct Case {
    const char* name;
    std::function<void(Door&)> body;  // what is gathered; it goes out as one flush
    int failingWrite;  // the line's first write that fails (with ENODEV), sending nothing
    size_t sentFirst;  // or: the first write fails after this many bytes
    std::string sentBefore;
    int location;
    std::string firstLine;
  } cases[] = {
      {"a line", [](Door& d) { PutNewLine(d, "Hello"); }, 1, 0, "", 10170, "Hello"},
      {"a text", [](Door& d) { PutText(d, "Place your bet"); }, 1, 0, "", 10200, "Place your bet"},
      {"a centred line", [](Door& d) { PutCentredLine(d, "Zendaro 1.0"); }, 1, 0, "", 10170,
       std::string(34, ' ') + "Zendaro 1.0"},
      // Output that went out whole is no longer about to be shown.
      {"after the output",
       [](Door& d) {
         PutNewLine(d, "Hello");
         FlushOutput(d);
         Section chat(d, 10250);
         WriteToLine(d, "x");
       },
       2, 0, kGreen + "Hello\r\n\r", 10250, ""},
      // A flush that fails part-way is reported as the first piece it left unsent.
      {"the second piece of a flush",
       [](Door& d) {
         PutText(d, "Place ");
         PutNewLine(d, "your bet");
       },
       0, kGreen.size() + 8, kGreen + "Place \x1b[", 10170, "your bet"},
      {"the first piece of a flush",
       [](Door& d) {
         PutText(d, "Place ");
         PutNewLine(d, "your bet");
       },
       0, kGreen.size() + 5, kGreen + "Place", 10200, "Place "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemoteDoor f;
    if (c.failingWrite) {
      f.FailLine(0, 0, ENODEV).failAtWrite = c.failingWrite;
    } else {
      f.FailLine(1, c.sentFirst, ENODEV);
    }
    EXPECT_EQ(RunFailing(f,
                         [&] {
                           c.body(*f.door);
                           FlushOutput(*f.door);
                         }),
              0);
    const std::string report =
        FailureReportBytes(c.sentBefore + c.firstLine, 68, c.location, kGreen);
    EXPECT_EQ(f.line.output.substr(0, report.size()), report);
  }
}

TEST(FailureHandler, ErrorLogIsWrittenOnceAndItsOwnFailureDoesNotStopTheExit) {
  RemoteDoor f;
  FaultyFiles faulty(f.files);
  faulty.failPath = "DoorErro.rs!";
  f.door->platform.files = &faulty;
  EXPECT_EQ(RunFailing(f, [&] { OpenMissing(*f.door, 10420, "ZENDARO.INS"); }), 0);
  EXPECT_FALSE(f.files.Has("DoorErro.rs!"));
  EXPECT_TRUE(f.line.closed);
  EXPECT_EQ(f.line.dtrRaised, 1);

  DoorFixture g;
  g.door->failure.pending = true;
  g.door->failure.code = 6;
  g.door->failure.location = 10395;
  AppendErrorLog(*g.door);
  AppendErrorLog(*g.door);
  EXPECT_EQ(g.files.Get("DoorErro.rs!"),
            "Zendaro error 6 on line 10395 at 14:30:00 on 06-01-1989\r\n");
  g.door->failure.code = -3;  // the number form: the minus takes the space's place
  EXPECT_EQ(ErrorLogLine(*g.door), "Zendaro error-3 on line 10395 at 14:30:00 on 06-01-1989");
}

TEST(FailureCodes, LinuxErrorsMapToTheFailureTable) {
  struct Case {
    int err, code;
  } fileCases[] = {
      {ENOENT, 53},
      {ENOTDIR, 76},
      {EACCES, 70},
      {EPERM, 70},
      {EAGAIN, 70},
      {EROFS, 70},
      {EBUSY, 70},
      {ENOSPC, 61},
      {EDQUOT, 61},
      {EFBIG, 61},
      {ENAMETOOLONG, 64},
      {EIO, 72},
      {ENOMEDIUM, 71},
      {ESTALE, 71},
      {EBADF, 52},
      {ENODEV, 68},
      {EOPNOTSUPP, 5},
      {EISDIR, 75},
      {EMFILE, 75},
      {0, 75},
      // A network file system's server out of reach: the share went away.
      {ENOTCONN, 71},
      {ECONNABORTED, 71},
  };
  for (const Case& c : fileCases) EXPECT_EQ(FailureCodeForFileErrno(c.err), c.code) << c.err;
  Case lineCases[] = {{EIO, 57}, {EAGAIN, 57}, {0, 57}, {ENXIO, 68}, {ENOENT, 53}, {EACCES, 70}};
  for (const Case& c : lineCases) EXPECT_EQ(FailureCodeForLineErrno(c.err), c.code) << c.err;
  // A missing directory is told apart from a missing file in an existing one.
  EXPECT_EQ(FailureCodeForOpenErrno(ENOENT, "/nonexistent-zendaro-dir/blttop"), 76);
  EXPECT_EQ(FailureCodeForOpenErrno(ENOENT, "/tmp/nonexistent-zendaro-file"), 53);
  EXPECT_EQ(FailureCodeForOpenErrno(ENOENT, "ZENUSERS"), 53);
  EXPECT_EQ(FailureCodeForOpenErrno(EACCES, "/nonexistent-zendaro-dir/x"), 70);
}

TEST(FailureCodes, RealFilesReportTheTableCodes) {
  PosixFiles files;
  auto codeOf = [&](const std::string& path, OpenMode mode) {
    return test::FailureCodeOf([&] { files.Open(path, mode); });
  };
  EXPECT_EQ(codeOf("/nonexistent-zendaro-dir/ZENDARO.LOG", OpenMode::kAppend), 76);
  EXPECT_EQ(codeOf("/tmp/nonexistent-zendaro-file", OpenMode::kRead), 53);
  EXPECT_EQ(codeOf("/tmp", OpenMode::kRead), 75);
}

}  // namespace
}  // namespace zendaro
