// The settlement journal: its bytes, and how a journal a dead door left is applied.
#include "records/journal.h"

#include <gtest/gtest.h>

#include "formats/player_record.h"
#include "formats/settlement_journal.h"
#include "game/visit_records.h"
#include "records/game_log.h"
#include "records/settlement.h"
#include "support/door_fixture.h"
#include "support/other_node.h"

namespace zendaro::test {
namespace {

std::string Record(const char* first, const char* last, float balance) {
  return EncodePlayer(PlayerRecord{first, last, balance, "5", "y"});
}

const std::string kEntry =
    "\r\nOn 06-01-1989 at 14:30:00 -\r\nANN Lee played BOB Jones for score and won $50.\r\n";

// ANN (record 1) won $50 from BOB (record 2); `before` says whether the writer had read the
// records under their locks.
SettlementJournal Game(bool before, const std::string& bulletins = "") {
  SettlementJournal j;
  j.logLength = 0;
  j.logEntry = kEntry;
  j.bulletinPath = bulletins;
  JournalRecord ann{1, 100, 150, Record("ANN", "Lee", 150), std::nullopt};
  JournalRecord bob{2, 200, 150, Record("BOB", "Jones", 150), std::nullopt};
  if (before) {
    ann.before = Record("ANN", "Lee", 100);
    bob.before = Record("BOB", "Jones", 200);
  }
  j.records = {ann, bob};
  return j;
}

TEST(SettlementJournalFormat, WholeJournalsReadBackAndNothingElseDoes) {
  for (bool before : {false, true}) {
    const SettlementJournal j = Game(before, "blt");
    const std::string bytes = EncodeJournal(j);
    const auto back = DecodeJournal(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(EncodeJournal(*back), bytes);
    EXPECT_EQ(back->records.size(), 2u);
    EXPECT_EQ(back->records[1].before.has_value(), before);
    EXPECT_EQ(back->logEntry, kEntry);
    EXPECT_EQ(back->bulletinPath, "blt");
    // Torn anywhere, or any byte of it changed (but the state byte), it is no journal.
    for (size_t n = 0; n < bytes.size(); ++n) {
      EXPECT_FALSE(DecodeJournal(bytes.substr(0, n)).has_value()) << "cut at " << n;
      if (n == kJournalStateOffset) continue;
      std::string flipped = bytes;
      flipped[n] = static_cast<char>(flipped[n] ^ 0x20);
      EXPECT_FALSE(DecodeJournal(flipped).has_value()) << "byte " << n;
    }
    EXPECT_FALSE(DecodeJournal(bytes + "x").has_value());
    // The state changes in place, one byte, and reads back.
    std::string recorded = bytes;
    recorded[kJournalStateOffset] = kJournalRecorded;
    ASSERT_TRUE(DecodeJournal(recorded).has_value());
    EXPECT_EQ(DecodeJournal(recorded)->state, kJournalRecorded);
    recorded[kJournalStateOffset] = 'x';
    EXPECT_FALSE(DecodeJournal(recorded).has_value());
  }
}

struct Board {
  DoorFixture f;
  explicit Board(const std::string& players, const std::string& log = "") {
    f.files.Put(kPlayerFileName, players);
    if (!log.empty()) f.files.Put(kGameLogName, log);
    f.door->session.NetworkMode = true;
  }
  void Leave(const std::string& name, const SettlementJournal& j) {
    f.files.Put(name, EncodeJournal(j));
  }
  std::string Players() { return f.files.Get(kPlayerFileName); }
  std::string Log() { return f.files.Get(kGameLogName); }
};

// Whatever a dead writer got done, the journal's game ends up applied once: records that hold
// its bytes are not written again, an entry the log holds is not appended again.
TEST(LeftJournals, AppliedOnceWhateverTheDeadWriterGotDone) {
  const std::string start = Record("ANN", "Lee", 100) + Record("BOB", "Jones", 200);
  const std::string done = Record("ANN", "Lee", 150) + Record("BOB", "Jones", 150);
  const std::string earlier = "\r\nOn 06-01-1989 at 14:00:00 -\r\nan earlier game\r\n";
  struct Case {
    const char* name;
    bool before;
    std::string players, log;
  };
  const Case cases[] = {
      {"nothing done", true, start, earlier},
      {"the caller's record done", true, Record("ANN", "Lee", 150) + Record("BOB", "Jones", 200),
       earlier},
      {"both records done", true, done, earlier},
      {"records and entry done", true, done, earlier + kEntry},
      {"records and entry done, another node's entry after it", true, done,
       earlier + kEntry + "\r\nOn 06-01-1989 at 14:31:00 -\r\nsomeone else\r\n"},
      {"written before the locks: nothing done", false, start, earlier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board b(c.players, c.log);
    SettlementJournal j = Game(c.before);
    j.logLength = earlier.size();
    b.Leave(std::string(kJournalPrefix) + "0123456789ab", j);
    ApplyLeftJournals(*b.f.door);
    EXPECT_EQ(b.Players(), done);
    const std::string log = b.Log();
    EXPECT_EQ(log.find(kEntry), earlier.size());
    EXPECT_EQ(log.find(kEntry, earlier.size() + 1), std::string::npos) << "the entry twice";
    EXPECT_FALSE(b.f.files.Has(std::string(kJournalPrefix) + "0123456789ab"));
    // Again: nothing left to do.
    const size_t steps = b.f.files.log.size();
    ApplyLeftJournals(*b.f.door);
    EXPECT_EQ(b.Players(), done);
    EXPECT_EQ(b.f.files.log.size(), steps) << "nothing opened";
  }
}

// A journal written before the records' locks were had carries the game's change: laid onto
// the records as they stand, another node's game since is kept.
TEST(LeftJournals, AChangeWithoutTheRecordsBytesIsLaidOntoTheRecordsAsTheyStand) {
  Board b(Record("ANN", "Lee", 300) + Record("BOB", "Jones", 200));
  b.Leave(std::string(kJournalPrefix) + "aaaaaaaaaaaa", Game(false));
  ApplyLeftJournals(*b.f.door);
  EXPECT_EQ(b.Players(), Record("ANN", "Lee", 350) + Record("BOB", "Jones", 150));
}

// A journal its writer still holds is live: nobody else touches it. One that does not read
// back whole is removed with nothing applied; a temporary is no journal at all.
TEST(LeftJournals, LiveTornAndTemporaryJournalsAreNotApplied) {
  const std::string start = Record("ANN", "Lee", 100) + Record("BOB", "Jones", 200);
  Board b(start);
  const std::string live = std::string(kJournalPrefix) + "live00000000";
  const std::string torn = std::string(kJournalPrefix) + "torn00000000";
  const std::string temporary = std::string(kJournalPrefix) + "temp00000000.new";
  b.Leave(live, Game(true));
  test::OtherNode writer(b.f.files, live);
  ASSERT_TRUE(writer.Hold(0, uint64_t{1} << 40));
  b.Leave(torn, Game(true));
  b.f.files.Put(torn, b.f.files.Get(torn).substr(0, 40));
  b.Leave(temporary, Game(true));
  std::vector<std::string> told;
  b.f.door->platform.errorLine = [&](const std::string& line) { told.push_back(line); };
  ApplyLeftJournals(*b.f.door);
  EXPECT_EQ(b.Players(), start);
  EXPECT_EQ(b.Log(), "");
  EXPECT_TRUE(b.f.files.Has(live));
  EXPECT_FALSE(b.f.files.Has(torn));
  EXPECT_TRUE(b.f.files.Has(temporary)) << "young: its writer may be at work";
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find(torn), std::string::npos);
  // A minute later the temporary's writer is known gone.
  b.f.files.ages[temporary] = 61;
  ApplyLeftJournals(*b.f.door);
  EXPECT_FALSE(b.f.files.Has(temporary));
  EXPECT_EQ(b.Players(), start);
}

// A journal whose records and entry are in, with bulletins still due, gets the bulletins
// alone; a record another game changed since is not touched.
TEST(LeftJournals, RecordedJournalWritesOnlyTheBulletins) {
  Board b(Record("ANN", "Lee", 170) + Record("BOB", "Jones", 150), kEntry);
  SettlementJournal j = Game(true, "blt");
  j.state = kJournalRecorded;
  b.Leave(std::string(kJournalPrefix) + "bbbbbbbbbbbb", j);
  ApplyLeftJournals(*b.f.door);
  EXPECT_EQ(b.Players(), Record("ANN", "Lee", 170) + Record("BOB", "Jones", 150));
  EXPECT_EQ(b.Log(), kEntry);
  EXPECT_NE(b.f.files.Get("blt").find("ANN Lee"), std::string::npos) << b.f.files.Get("blt");
  EXPECT_NE(b.f.files.Get("bltg").find("Top ten players and scores for Zendaro"),
            std::string::npos);
  EXPECT_FALSE(b.f.files.Has(std::string(kJournalPrefix) + "bbbbbbbbbbbb"));
}

// The journals of a directory as a settlement without a visit uses them: over the files and
// the clock alone, its notes kept.
struct Settling {
  FakeFiles files;
  FakeClock clock;
  FakeStopSignals stop;
  std::vector<std::string> notes;
  Journals journals{files, clock, Setting()};
  explicit Settling(const std::string& players) { files.Put(kPlayerFileName, players); }
  JournalSetting Setting() {
    JournalSetting setting;
    setting.stop = &stop;
    setting.note = [this](const std::string& line) { notes.push_back(line); };
    setting.page.doorName = "Zendaro";
    return setting;
  }
  std::vector<std::string> JournalFiles() {
    std::vector<std::string> names;
    const auto listed = files.ListDirectory("");
    for (const std::string& name : listed.value())
      if (name.rfind(kJournalPrefix, 0) == 0) names.push_back(name);
    return names;
  }
};

// Settled, the game's journal goes, or stays locked and marked recorded for the bulletins
// still due, and is handed back for them.
TEST(SettleRecords, TheJournalGoesOrIsHandedBackForTheBulletins) {
  for (bool bulletins : {false, true}) {
    Settling s(Record("ANN", "Lee", 100) + Record("BOB", "Jones", 200));
    std::optional<HeldJournal> held =
        SettleRecords(s.files, s.journals, Game(false, bulletins ? "blt" : ""), true, "ANN Lee");
    EXPECT_EQ(s.files.Get(kPlayerFileName),
              Record("ANN", "Lee", 150) + Record("BOB", "Jones", 150));
    EXPECT_EQ(s.files.Get(kGameLogName), kEntry);
    EXPECT_TRUE(s.notes.empty());
    EXPECT_TRUE(s.files.Data(kPlayerFileName).locks.empty()) << "every lock let go";
    ASSERT_EQ(held.has_value(), bulletins);
    if (!bulletins) {
      EXPECT_TRUE(s.JournalFiles().empty());
      continue;
    }
    EXPECT_EQ(s.JournalFiles(), std::vector<std::string>{held->path});
    EXPECT_EQ(s.files.Get(held->path)[kJournalStateOffset], kJournalRecorded);
    // Its writer holds it: nobody else applies it meanwhile.
    OtherNode other(s.files, held->path);
    EXPECT_FALSE(other.Hold(0, 1));
  }
}

// Under the host's stop a record locked elsewhere leaves the game in its journal, told on the
// note and not as a failure; the next door's look for left journals applies it once.
TEST(SettleRecords, UnderAStopALockedRecordLeavesTheGameForTheNextDoor) {
  const std::string start = Record("ANN", "Lee", 100) + Record("BOB", "Jones", 200);
  Settling s(start);
  s.stop.requested = true;
  auto other = std::make_unique<OtherNode>(s.files, kPlayerFileName);
  ASSERT_TRUE(other->Hold(36, 36));
  EXPECT_FALSE(SettleRecords(s.files, s.journals, Game(false), true, "ANN Lee").has_value());
  EXPECT_EQ(s.files.Get(kPlayerFileName), start);
  EXPECT_FALSE(s.files.Has(kGameLogName));
  ASSERT_EQ(s.JournalFiles().size(), 1u);
  ASSERT_EQ(s.notes.size(), 1u);
  EXPECT_EQ(s.notes[0], "zendaro: the game of ANN Lee waits in " + s.JournalFiles()[0] +
                            ": a player record is locked elsewhere; the next door in this "
                            "directory settles it");
  EXPECT_NEAR(s.clock.paused, kStopGraceSeconds, 0.15);
  other.reset();
  s.journals.ApplyLeft();
  EXPECT_EQ(s.files.Get(kPlayerFileName), Record("ANN", "Lee", 150) + Record("BOB", "Jones", 150));
  EXPECT_EQ(s.files.Get(kGameLogName), kEntry);
  EXPECT_TRUE(s.JournalFiles().empty());
}

}  // namespace
}  // namespace zendaro::test
