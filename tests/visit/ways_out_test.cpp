#include "visit/ways_out.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "console/input.h"
#include "console/output.h"
#include "console/time_limit.h"
#include "game/betting.h"
#include "game/enrolment.h"
#include "game/opponents.h"
#include "game/settlement.h"
#include "game/visit_records.h"
#include "support/console_test_helpers.h"
#include "support/failure_report.h"
#include "support/game_test_support.h"
#include "support/line_fakes.h"
#include "support/visit_harness.h"
#include "visit/failure_handler.h"
#include "visit/session_drop_file.h"

namespace zendaro::test {
namespace {

const char* const kDropFile = "PCBOARD.SYS";

// A remote caller Joe at 20:00 with a drop file read, in the middle of a Time game.
struct ExitFixture : DoorFixture {
  RecordingFiles recording{files};

  explicit ExitFixture(bool graphics = false) {
    Remote(graphics);
    door->platform.files = &recording;
    clock.Set(20, 0, 0);
    Session& s = door->session;
    s.LastTick = door->Now();
    door->console.LastKeyTime = door->Now();
    s.CallerFirstName = "Joe";
    s.CallerLastName = "Bloggs";
    s.DropFilePath = kDropFile;
    const std::string record(kDropFileSize, ' ');
    files.Put(kDropFile, record);
    s.DropFile = ParseDropFile(record);
    s.DropFileRead = true;
    s.StakeMode = StakeMode::kTime;
    s.Game.inProgress = true;
  }
  size_t LogEntries() const { return Count(files.Get("ZENDARO.LOG"), "\r\nOn "); }
  bool LocalShows(const std::string& text) const { return RowWith(screen, text) != 0; }
};

const std::string kFarewellPlain =
    "\r\n\r" + std::string(14, ' ') + "Have a good evening, Joe. Returning to Test BBS ...\r\n\r";

TEST(PartOfDay, ByTheTimeOfDay) {
  struct Case {
    int h, m, s;
    const char* part;
  } cases[] = {
      {0, 0, 0, "morning"},    {11, 59, 59, "morning"}, {12, 0, 0, "afternoon"},
      {12, 0, 1, "afternoon"}, {18, 0, 0, "afternoon"}, {18, 0, 1, "evening"},
      {23, 59, 59, "evening"},
  };
  DoorFixture f;
  for (const Case& c : cases) {
    f.clock.Set(c.h, c.m, c.s, 999);
    EXPECT_EQ(PartOfDay(*f.door), c.part) << c.h << ":" << c.m << ":" << c.s;
  }
}

TEST(WayOut, FarewellForJoeInTheEvening) {
  ExitFixture f(true);
  f.door->session.Game.inProgress = false;
  f.TakeWayOutFor(EndReason::kFinished);
  EXPECT_EQ(f.TakeOutput(), kGreen + "\r\n\r" + kWhite + std::string(14, ' ') +
                                "Have a good evening, " + kRed + "Joe" + kWhite +
                                ". Returning to " + kBlue + "Test BBS" + kWhite + " ...\r\n\r");
  EXPECT_EQ(f.DropFileWrites(), 1);
  EXPECT_TRUE(f.line.closed);
  EXPECT_EQ(f.line.dtrRaised, 1);
  EXPECT_EQ(f.door->line, nullptr);  // closed: nothing more is sent on it
  EXPECT_NE(f.door->closedLine, nullptr);
  EXPECT_FALSE(f.LocalShows("Carrier dropped!"));
}

TEST(WayOut, OnlyLinesShorterThan79AreCentred) {
  // "Have a good evening, Joe. Returning to " + name + " ..." is 43 characters and the name.
  struct Case {
    size_t width;
    size_t indent;
  } cases[] = {{76, 2}, {77, 1}, {78, 1}, {79, 0}, {80, 0}, {90, 0}};
  for (const Case& c : cases) {
    ExitFixture f;
    const std::string bbs(c.width - 43, 'B');
    f.door->settings.BbsName = bbs;
    f.TakeWayOutFor(EndReason::kFinished);
    EXPECT_EQ(f.TakeOutput(), "\r\n\r" + std::string(c.indent, ' ') +
                                  "Have a good evening, Joe. Returning to " + bbs + " ...\r\n\r")
        << c.width;
  }
}

// Idling out or running out of time must not erase a game the caller is losing: the open
// game is settled after the texts, as a hang-up at that moment would settle it.
TEST(WayOut, TimeOutsSettleTheOpenGameAfterTheirTexts) {
  {  // Keyboard time-out.
    ExitFixture f;
    f.door->console.LastKeyTime = f.door->Now() - 301;
    EXPECT_TRUE(f.RunUntilEnd([&] { TimeCheck(*f.door); }));
    EXPECT_EQ(f.endedBy, EndReason::kKeyboardTimeout);
    EXPECT_THAT(f.TakeOutput(), testing::HasSubstr("Keyboard timeout!\r\n\r" + kFarewellPlain));
    EXPECT_EQ(f.DropFileWrites(), 1);
    EXPECT_TRUE(f.door->settled);
    EXPECT_EQ(f.LogEntries(), 1u);
  }
  {  // Time used up; what is left goes back in whole minutes.
    ExitFixture f;
    f.door->session.SecondsLeft = 0.5f;
    EXPECT_TRUE(f.RunUntilEnd([&] { ReadReply(*f.door, "? "); }));
    EXPECT_EQ(f.endedBy, EndReason::kTimeUsedUp);
    EXPECT_THAT(f.TakeOutput(), testing::HasSubstr(kFarewellPlain));
    EXPECT_EQ(f.DropFileWrites(), 1);
    EXPECT_TRUE(f.door->settled);
    EXPECT_EQ(f.LogEntries(), 1u);
    EXPECT_EQ(DropFileInteger(ParseDropFile(f.files.Get(kDropFile)).minutesRemaining), 0);
  }
  {  // No game open: nothing to settle.
    ExitFixture f;
    f.door->session.Game.inProgress = false;
    f.TakeWayOutFor(EndReason::kKeyboardTimeout);
    EXPECT_FALSE(f.door->settled);
    EXPECT_EQ(f.LogEntries(), 0u);
  }
}

TEST(WayOut, CarrierDroppedMidGameSettlesOnceAndWritesTheDropFile) {
  ExitFixture f(true);
  f.door->session.SecondsLeft = 750;
  f.line.carrier = false;
  EXPECT_TRUE(f.RunUntilEnd([&] {
    PutText(*f.door, "next round");
    FlushOutput(*f.door);
  }));
  EXPECT_EQ(f.TakeOutput(), "");  // nothing more reaches the line
  EXPECT_EQ(f.endedBy, EndReason::kCallerGone);
  EXPECT_TRUE(f.door->settled);
  EXPECT_EQ(f.LogEntries(), 1u);
  EXPECT_EQ(f.DropFileWrites(), 1);
  EXPECT_EQ(DropFileInteger(ParseDropFile(f.files.Get(kDropFile)).minutesRemaining), 12);
  const int row = RowWith(f.screen, "Carrier dropped! Returning to Test BBS ...");
  ASSERT_NE(row, 0);
  EXPECT_EQ(f.screen.At(row, 1).attr, 12);  // red
  // The text was shown locally as it was gathered (the loss was found when it went out); the
  // empty line ends its row.
  EXPECT_EQ(f.screen.RowText(row - 1), "next round" + std::string(70, ' '));
  EXPECT_TRUE(f.line.closed);
  EXPECT_EQ(f.line.dtrRaised, 1);
  EXPECT_FALSE(f.LocalShows("Have a good"));
}

TEST(WayOut, HangUpInAScoreGameSettlesTheRecordsAndTheLog) {
  ExitFixture f(true);
  Session& s = f.door->session;
  s.StakeMode = StakeMode::kScore;
  s.Game.inProgress = false;
  f.files.Put(kPlayerFileName, EncodePlayer(PlayerRecord{"MARY ANN", "Van dyke", 300, "5", "y"}));
  StackedDeck deck(*f.door, {HandOf(4, 4), HandOf(2, 2, 3)});
  ScriptedCaller caller(f.line);
  caller.Answer("=yes? ", "")
      .Answer("=9? ", "6")
      .Answer(") to continue? ", "")
      .Answer("=0? ", "1")
      .Answer("=quit? \x1b[1;35m$", "50")  // won: 8 against 7
      .Answer("=no? ", "")
      .Answer(") to continue? ", "")
      .HangUp("=quit? \x1b[1;35m$");
  EXPECT_TRUE(f.RunUntilEnd([&] {
    EnrolNewPlayer(*f.door);
    ChooseOpponent(*f.door);
    BettingLoop(*f.door);
  }));
  EXPECT_EQ(caller.Pending(), 0u) << caller.Waiting();
  EXPECT_FLOAT_EQ(ReadPlayer(*f.door, 2).balance, 150);
  EXPECT_FLOAT_EQ(ReadPlayer(*f.door, 1).balance, 250);
  EXPECT_EQ(f.LogEntries(), 1u);
  EXPECT_THAT(f.files.Get("ZENDARO.LOG"),
              testing::HasSubstr("Joe Bloggs played MARYANN Vandyke for score and won $50."));
  EXPECT_EQ(f.DropFileWrites(), 1);
  EXPECT_TRUE(f.LocalShows("Carrier dropped! Returning to Test BBS ..."));
}

// Every way out that settles a Score game posts the top ten after it, from the player file as
// it then stands, and sends the caller nothing more for it.
TEST(WayOut, EveryWayOutThatSettlesAScoreGamePostsTheBulletins) {
  struct Case {
    const char* name;
    EndReason reason;
    bool carrier;
    bool stop;
  } cases[] = {
      {"hang-up", EndReason::kCallerGone, false, false},
      {"host stop", EndReason::kHostStop, true, true},
      {"F7", EndReason::kSysOpReturn, true, false},
      {"keyboard time-out", EndReason::kKeyboardTimeout, true, false},
      {"time used up", EndReason::kTimeUsedUp, true, false},
  };
  for (const Case& c : cases) {
    std::string sent[2];
    for (bool bulletins : {false, true}) {
      ExitFixture f(true);
      FakeStopSignals stop;
      stop.requested = c.stop;
      f.door->platform.stopSignals = &stop;
      f.ScoreGameInProgress();
      f.door->session.BulletinPath = bulletins ? "blt5" : "none";
      f.line.carrier = c.carrier;
      f.TakeWayOutFor(c.reason);
      sent[bulletins] = f.line.output;
      EXPECT_TRUE(f.door->settled) << c.name;
      EXPECT_EQ(f.files.Has("blt5"), bulletins) << c.name;
      EXPECT_EQ(f.files.Has("blt5g"), bulletins) << c.name;
      if (!bulletins) continue;
      EXPECT_THAT(f.files.Get("blt5"), testing::HasSubstr("1. Joe Bloggs  ...")) << c.name;
      EXPECT_THAT(f.files.Get("blt5"), testing::HasSubstr("$130\r\n")) << c.name;
      EXPECT_THAT(f.files.Get("blt5g"), testing::HasSubstr("$130\r\n")) << c.name;
    }
    EXPECT_EQ(sent[true], sent[false]) << c.name;
  }
}

// A game settled by the visit itself, whose caller is lost before the closing screen posts
// the top ten (at the ranking's question), has it posted by the way out; a Time game and a
// game whose bulletins were posted already are left alone.
TEST(WayOut, TheTopTenIsPostedOnceForEverySettledScoreGame) {
  {
    ExitFixture f;
    f.ScoreGameInProgress();
    f.door->session.BulletinPath = "blt5";
    SettleGame(*f.door);
    ASSERT_FALSE(f.files.Has("blt5"));
    f.line.carrier = false;
    EXPECT_TRUE(f.RunUntilEnd([&] { ReadReply(*f.door, "rankings? "); }));
    EXPECT_THAT(f.files.Get("blt5"), testing::HasSubstr("$130\r\n"));
  }
  {
    ExitFixture f;  // a Time game
    f.door->session.BulletinPath = "blt5";
    f.line.carrier = false;
    f.TakeWayOutFor(EndReason::kCallerGone);
    EXPECT_TRUE(f.door->settled);
    EXPECT_FALSE(f.files.Has("blt5"));
  }
  {
    ExitFixture f;
    f.ScoreGameInProgress();
    f.door->session.BulletinPath = "blt5";
    SettleGame(*f.door);
    f.door->topTenWritten = true;  // the closing screen posted it
    f.line.carrier = false;
    f.TakeWayOutFor(EndReason::kCallerGone);
    EXPECT_FALSE(f.files.Has("blt5"));
  }
}

TEST(WayOut, HangUpAfterTheFarewellWritesTheDropFileTwiceAlike) {
  ExitFixture f;
  f.door->session.Game.inProgress = false;
  f.door->line = std::make_unique<HangsUpAtClose>(f.line);
  f.door->session.CreditMinutes = 3;
  f.TakeWayOutFor(EndReason::kFinished);
  EXPECT_EQ(f.TakeOutput(), kFarewellPlain);
  EXPECT_EQ(f.DropFileWrites(), 2);
  ASSERT_EQ(f.recording.writes.size(), 2u);
  EXPECT_EQ(f.recording.writes[0], f.recording.writes[1]);
  EXPECT_EQ(f.recording.writes[0].size(), kDropFileSize);
  EXPECT_TRUE(f.LocalShows("Carrier dropped! Returning to Test BBS ..."));
  EXPECT_FALSE(f.door->settled);  // no game was open
}

TEST(WayOut, CarrierDroppedAfterTheNormalSettlementDoesNotSettleAgain) {
  ExitFixture f;
  SettleGame(*f.door);
  ASSERT_EQ(f.LogEntries(), 1u);
  f.line.carrier = false;  // hangs up while the rankings are shown
  EXPECT_TRUE(f.RunUntilEnd([&] {
    PutNewLine(*f.door, "rankings");
    FlushOutput(*f.door);
  }));
  EXPECT_EQ(f.LogEntries(), 1u);
  EXPECT_EQ(f.DropFileWrites(), 1);
}

TEST(WayOut, CarrierSeenLostButBackAtTheEndStillTakesTheCarrierSteps) {
  ExitFixture f;
  f.TakeWayOutFor(EndReason::kCallerGone);
  EXPECT_EQ(f.DropFileWrites(), 1);
  EXPECT_EQ(f.LogEntries(), 1u);
}

TEST(WayOut, SysOpReturnedShowsNoFarewell) {
  {  // Carrier still there.
    ExitFixture f;
    f.door->leaving.sysOpReturned = true;
    f.TakeWayOutFor(EndReason::kSysOpReturn);
    EXPECT_EQ(f.TakeOutput(), "");
    EXPECT_EQ(f.DropFileWrites(), 1);
    EXPECT_FALSE(f.LocalShows("Carrier dropped!"));
    EXPECT_EQ(f.LogEntries(), 1u);  // the open game, settled by the way out
  }
  {  // The line is then found dead: an empty line locally, no message, no second settlement.
    ExitFixture f;
    f.door->leaving.sysOpReturned = true;
    f.door->settled = true;  // as the way out did before it let the line go
    f.door->line = std::make_unique<HangsUpAtClose>(f.line);
    const int row = f.screen.CursorRow();
    f.TakeWayOutFor(EndReason::kSysOpReturn);
    EXPECT_EQ(f.TakeOutput(), "");
    EXPECT_EQ(f.screen.CursorRow(), row + 1);
    EXPECT_FALSE(f.LocalShows("Carrier dropped!"));
    EXPECT_EQ(f.DropFileWrites(), 2);
    EXPECT_EQ(f.LogEntries(), 0u);
  }
}

TEST(WayOut, LocalModeNeverTouchesTheLine) {
  ExitFixture f;
  f.Local();
  f.door->session.Game.inProgress = false;
  f.line.touches = 0;
  f.TakeWayOutFor(EndReason::kFinished);
  EXPECT_EQ(f.line.touches, 0);
  EXPECT_EQ(f.line.output, "");
  EXPECT_FALSE(f.line.closed);
  EXPECT_EQ(f.DropFileWrites(), 1);
  EXPECT_TRUE(f.LocalShows("Have a good evening, Joe. Returning to Test BBS ..."));
  EXPECT_FALSE(f.LocalShows("Carrier dropped!"));
}

TEST(WayOut, DisplaySwitchedOffGoesBackInTheDropFile) {
  ExitFixture f;
  f.door->session.DisplayOn = false;
  f.TakeWayOutFor(EndReason::kFinished);
  EXPECT_EQ(f.files.Get(kDropFile).substr(0, 2), " 0");
}

TEST(WayOut, AFailedStepIsReportedAndTheLaterStepsStillRun) {
  {  // The drop file cannot be written back: reported, then the farewell and the rest.
    ExitFixture f;
    FaultyFiles faulty(f.recording);
    faulty.failPath = kDropFile;
    faulty.failErrno = EACCES;
    f.door->platform.files = &faulty;
    f.door->session.Game.inProgress = false;
    f.TakeWayOutFor(EndReason::kFinished);
    EXPECT_EQ(f.TakeOutput(),
              FailureReportBytes("Permission denied", 70, 10410, "") + kFarewellPlain);
    EXPECT_EQ(f.DropFileWrites(), 0);
    EXPECT_EQ(f.files.Get("DoorErro.rs!"),
              "Zendaro error 70 on line 10410 at 20:00:00 on 06-01-1989\r\n");
    EXPECT_TRUE(f.line.closed);
    EXPECT_EQ(f.line.dtrRaised, 1);
  }
  {  // The carrier-dropped settlement fails: reported on the local screen, logged.
    ExitFixture f;
    FaultyFiles faulty(f.recording);
    faulty.failPath = "ZENDARO.LOG";
    f.door->platform.files = &faulty;
    f.line.carrier = false;
    f.TakeWayOutFor(EndReason::kCallerGone);
    EXPECT_EQ(f.DropFileWrites(), 1);
    EXPECT_EQ(f.LogEntries(), 0u);
    EXPECT_EQ(f.line.dtrRaised, 1);
    EXPECT_TRUE(f.LocalShows("Number 61 occurred, line 1."));
    EXPECT_THAT(f.files.Get("DoorErro.rs!"), testing::StartsWith("Zendaro error 61 on line 1 "));
  }
}

TEST(WayOut, APendingFailureIsLoggedOnce) {
  ExitFixture f;
  f.door->failure.pending = true;
  f.door->failure.code = 53;
  f.door->failure.location = 10420;
  f.door->session.Game.inProgress = false;
  f.TakeWayOutFor(EndReason::kFailure);
  AppendErrorLog(*f.door);
  EXPECT_EQ(f.files.Get("DoorErro.rs!"),
            "Zendaro error 53 on line 10420 at 20:00:00 on 06-01-1989\r\n");
}

}  // namespace
}  // namespace zendaro::test
