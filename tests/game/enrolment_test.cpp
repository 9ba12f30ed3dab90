/*
 * Takes a new caller through enrolment and checks the questions asked, the bytes added to the
 * player file and the game state set from them. The caller may be asked whether others can play
 * against them and, if so, at which total to stop; a pause ends the screen. The fixture puts one
 * player in the file first, so the caller's record is normally the second. The last tests cover a
 * missing file, the lock in network mode, and a record for the same caller that is already there
 * when the new one would be written.
 */
#include "game/enrolment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/visit_records.h"
#include "support/game_test_support.h"

namespace zendaro {
namespace {

using test::DoorFixture;
using test::Plain;
using test::ScriptedCaller;

const std::string kPlayable = "Play against other users and vice versa ";
const std::string kStop = "Score to stop taking cards when played against ";
const std::string kTooLow = "Sorry, amount specified is too low! Defaulting to 9.";
const std::string kPause = ") to continue? ";

struct EnrolFixture : DoorFixture {
  EnrolFixture() {
    Remote();
    // One record of 36 bytes is there beforehand, which shows that enrolment appends and leaves
    // the first player alone.
    files.Put(kPlayerFileName, EncodePlayer(PlayerRecord{"A", "B", 5, "9", "y"}));
  }
  std::string Enrol(ScriptedCaller& caller) {
    bool ended = RunUntilEnd([&] { EnrolNewPlayer(*door); });
    EXPECT_FALSE(ended);
    // Catches a question that was skipped although the test expected it.
    EXPECT_EQ(caller.Pending(), 0u) << caller.Waiting();
    return TakeOutput();
  }
  // Skips the fixture's own record, so this may be called only once a second one has been written.
  PlayerRecord Stored() { return DecodePlayer(files.Get(kPlayerFileName).substr(36)); }
};

TEST(Enrolment, WelcomeScreenAndTheNewRecord) {
  EnrolFixture f;
  ScriptedCaller caller(f.line);
  caller.Answer("=yes? ", "").Answer("=9? ", "7").Answer(kPause, "");
  std::string out = f.Enrol(caller);
  std::string text = Plain(out);
  const std::string welcome = "Welcome to Quillon Software's casino, JOHN!";
  // Measured on the plain text, because the colour codes in the line sent take up no columns.
  const std::string indent((80 - welcome.size()) / 2, ' ');
  EXPECT_THAT(out, testing::HasSubstr("\x1b[1;37m" + indent +
                                      "Welcome to \x1b[1;32mQuillon Software\x1b[1;37m's "
                                      "casino, \x1b[1;31mJOHN\x1b[1;37m!\r\n\r"))
      << text;
  EXPECT_THAT(out,
              testing::HasSubstr(
                  "\x1b[1;36m As a new player, we will GIVE you $100 to begin. The rest will be "
                  "up to you to\r\n\r"));
  EXPECT_THAT(text, testing::HasSubstr(
                        "please answer if you want to be played against, and when to stop taking "
                        "cards.\r\n\r\r\n\r"));
  // The leading blank is part of the text and counts towards its length when the line is centred.
  const std::string boards =
      " On some boards,  it may be required that you play against a real user!";
  EXPECT_THAT(
      out, testing::HasSubstr("\x1b[1;34m" + std::string((80 - boards.size()) / 2, ' ') + boards));
  EXPECT_THAT(text,
              testing::HasSubstr(
                  "Not just a dealer.  It's more fun that way, and strange  things happen!\r\n\r"
                  "\r\n\r\\ 30 min. left \\ " +
                  kPlayable + "( <\xC4\xC4\xD9 )=yes? "))
      << text;
  EXPECT_THAT(text, testing::HasSubstr("\\ 30 min. left \\ " + kStop + "( <\xC4\xC4\xD9 )=9? "));

  std::string bytes = f.files.Get(kPlayerFileName);
  ASSERT_EQ(bytes.size(), 72u);
  // Two names padded to 15 characters, the balance in 4 bytes, then one character each for the
  // stop total and the answer: 36 in all. 100 as a 32-bit real is 42C80000, stored low byte first.
  // The length 34 is given because the text holds zero bytes, at which a plain literal would end.
  EXPECT_EQ(bytes.substr(36),
            std::string("JOHN           Smith          \x00\x00\xC8\x42", 34) + "7y");
  const Game& g = f.door->session.Game;
  EXPECT_EQ(g.callerBalance, 100);
  EXPECT_EQ(g.callerStartBalance, 100);
  // The first $100 are a gift, so they count as the start balance and not as a loan.
  EXPECT_EQ(g.loan, 0);
  EXPECT_EQ(g.callerRecordNumber, 2);
  EXPECT_EQ(g.callerStopTotal, "7");
  EXPECT_EQ(g.callerPlaysOthers, "y");
  EXPECT_EQ(f.door->session.StakeMode, StakeMode::kScore);
}

TEST(Enrolment, PlayableAnswer) {
  struct Case {
    bool require;
    const char* reply;  // nullptr: not asked
    std::string plays, stop;
  };
  // Only a reply that begins with N, in either case, means no; "x" counts as yes. A no stores a
  // stop total of "0" and skips the second question. Where being playable is required, the first
  // question is not asked and the answer is "y".
  const Case cases[] = {
      {true, nullptr, "y", "9"}, {false, "", "y", "9"},     {false, "N", "n", "0"},
      {false, "no", "n", "0"},   {false, " yes", "y", "9"}, {false, "x", "y", "9"},
  };
  for (const Case& c : cases) {
    EnrolFixture f;
    f.door->session.RequirePlayable = c.require;
    ScriptedCaller caller(f.line);
    if (c.reply) caller.Answer("=yes? ", c.reply);
    if (c.plays == "y") caller.Answer("=9? ", "");
    caller.Answer(kPause, "");
    std::string text = Plain(f.Enrol(caller));
    EXPECT_EQ(text.find(kPlayable) != std::string::npos, c.reply != nullptr) << c.require;
    EXPECT_EQ(text.find(kStop) != std::string::npos, c.plays == "y");
    PlayerRecord stored = f.Stored();
    EXPECT_EQ(stored.playsOthers, c.plays) << (c.reply ? c.reply : "required");
    EXPECT_EQ(stored.stopTotal, c.stop) << (c.reply ? c.reply : "required");
    EXPECT_EQ(f.door->session.Game.callerPlaysOthers, c.plays);
  }
}

TEST(Enrolment, StopTotalReplies) {
  struct Case {
    const char* reply;
    std::string stop;
    bool tooLow;
  };
  // The record has room for one character, so "12" passes as high enough but is kept as "1". Enter
  // takes the default of 9 without the message, while "0", "x" and "-" bring the message and then
  // the 9.
  const Case cases[] = {{"", "9", false},  {"0", "9", true},   {"x", "9", true},   {"-", "9", true},
                        {"7", "7", false}, {"12", "1", false}, {" 5 ", "5", false}};
  for (const Case& c : cases) {
    EnrolFixture f;
    // Leaves out the first question, so each script holds only the reply under test and the pause.
    f.door->session.RequirePlayable = true;
    ScriptedCaller caller(f.line);
    caller.Answer("=9? ", c.reply).Answer(kPause, "");
    std::string out = f.Enrol(caller);
    EXPECT_EQ(out.find("\x1b[1;34m" + kTooLow + "\r\n\r") != std::string::npos, c.tooLow)
        << c.reply;
    EXPECT_EQ(f.Stored().stopTotal, c.stop) << c.reply;
    EXPECT_EQ(f.door->session.Game.callerStopTotal, c.stop) << c.reply;
  }
}

TEST(Enrolment, FirstPlayerInAMissingFileAndLockedInNetworkMode) {
  DoorFixture f;
  f.Remote();
  f.door->session.NetworkMode = true;
  f.door->session.RequirePlayable = true;
  ScriptedCaller caller(f.line);
  caller.Answer("=9? ", "").Answer(kPause, "");
  EnrolNewPlayer(*f.door);
  // Without a file the numbering starts at 1, and the whole file is then one record.
  EXPECT_EQ(f.door->session.Game.callerRecordNumber, 1);
  EXPECT_EQ(f.files.Get(kPlayerFileName).size(), 36u);
  EXPECT_EQ(f.files.lockCalls, 1);
  EXPECT_EQ(f.files.unlockCalls, 1);
}

// Another node enrolled the same caller after this one looked and found nothing: the game
// plays from that record, which stays the caller's only one.
TEST(Enrolment, ARecordEnrolledMeanwhileOnAnotherNodeIsTheOneUsed) {
  // 40 is played as it stands; 0 also brings the loan, which needs a second pause.
  for (float balance : {40.0f, 0.0f}) {
    EnrolFixture f;
    f.door->session.NetworkMode = true;
    const std::string before = f.files.Get(kPlayerFileName) +
                               EncodePlayer(PlayerRecord{"JOHN", "Smith", balance, "3", "n"});
    f.files.Put(kPlayerFileName, before);
    ScriptedCaller caller(f.line);
    caller.Answer("=yes? ", "").Answer("=9? ", "7").Answer(kPause, "");
    if (balance <= 0) caller.Answer(kPause, "");  // the loan's own pause
    std::string out = f.Enrol(caller);
    // Compared byte for byte: the typed stop total of 7 is discarded and no second record for JOHN
    // is added.
    EXPECT_EQ(f.files.Get(kPlayerFileName), before);
    const Game& g = f.door->session.Game;
    EXPECT_EQ(g.callerRecordNumber, 2);
    EXPECT_EQ(g.callerStartBalance, balance);
    EXPECT_EQ(g.callerBalance, balance > 0 ? balance : 100.0f);
    EXPECT_EQ(g.loan, balance > 0 ? 0.0f : 100.0f);
    EXPECT_EQ(g.callerStopTotal, "3");
    EXPECT_EQ(g.callerPlaysOthers, "n");
  }
}

}  // namespace
}  // namespace zendaro
