#include "records/player_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "game/visit_records.h"
#include "support/door_fixture.h"
#include "support/other_node.h"

namespace zendaro {
namespace {

using test::DoorFixture;
using test::HookedClock;

PlayerRecord Player(const std::string& first, const std::string& last, float balance = 100,
                    const std::string& stop = "9", const std::string& plays = "y") {
  return PlayerRecord{first, last, balance, stop, plays};
}

std::string Records(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i)
    bytes += EncodePlayer(Player("P" + std::to_string(i), "X", static_cast<float>(i)));
  return bytes;
}

// The player file as the SysOp's commands take it: every record under its lock.
PlayerFile SysOpPlayers(Files& files, Clock& clock) {
  LockPolicy locks;
  locks.network = true;
  return PlayerFile(files, clock, locks);
}

TEST(PlayerFile, RecordBytes) {
  std::string bytes = EncodePlayer(Player("JOHN", "Smith", 100, "7", "n"));
  ASSERT_EQ(bytes.size(), 36u);
  EXPECT_EQ(bytes.substr(0, 15), "JOHN           ");
  EXPECT_EQ(bytes.substr(15, 15), "Smith          ");
  EXPECT_EQ(bytes.substr(30, 4), std::string("\x00\x00\xC8\x42", 4));
  EXPECT_EQ(bytes.substr(34), "7n");

  // Long names are cut to 15; a negative balance keeps its sign bit.
  bytes = EncodePlayer(Player("ABCDEFGHIJKLMNOPQ", "Featherstonehaughs", -1));
  EXPECT_EQ(bytes.substr(0, 15), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(bytes.substr(15, 15), "Featherstonehau");
  EXPECT_EQ(bytes.substr(30, 4), std::string("\x00\x00\x80\xBF", 4));

  PlayerRecord back = DecodePlayer(EncodePlayer(Player("MARY ANN", "Van dyke", 1234.5f, "0", "n")));
  EXPECT_EQ(back.firstName, "MARY ANN       ");
  EXPECT_EQ(back.lastName, "Van dyke       ");
  EXPECT_EQ(back.balance, 1234.5f);
  EXPECT_EQ(back.stopTotal, "0");
  EXPECT_EQ(back.playsOthers, "n");
}

TEST(PlayerFile, ABalanceThatIsNoNumberReadsAsNoneAndInfinityAsTheLargest) {
  const std::string record = EncodePlayer(Player("JOHN", "Smith", 100, "7", "n"));
  for (const char* bits : {"\x00\x00\xC0\x7F", "\xFF\xFF\xFF\xFF", "\x01\x00\x80\x7F"}) {
    const std::string damaged = record.substr(0, 30) + std::string(bits, 4) + "7n";
    EXPECT_EQ(DecodePlayer(damaged).balance, 0);
  }
  // Infinity could never be lost or won: the largest balance of its sign.
  const std::string lowest = record.substr(0, 30) + std::string("\x00\x00\x80\xFF", 4) + "7n";
  EXPECT_EQ(DecodePlayer(lowest).balance, std::numeric_limits<float>::lowest());
  const std::string highest = record.substr(0, 30) + std::string("\x00\x00\x80\x7F", 4) + "7n";
  EXPECT_EQ(DecodePlayer(highest).balance, std::numeric_limits<float>::max());
}

TEST(PlayerFile, MissingFileIsCreatedAndFirstPlayerGetsRecordOne) {
  DoorFixture f;
  EXPECT_FALSE(f.files.Has(kPlayerFileName));
  EXPECT_FALSE(FindCaller(*f.door).has_value());
  EXPECT_TRUE(f.files.Has(kPlayerFileName));
  EXPECT_EQ(f.files.Get(kPlayerFileName), "");
  EXPECT_EQ(AppendPlayer(*f.door, Player("JOHN", "Smith")).recordNumber, 1);
  EXPECT_EQ(f.files.Get(kPlayerFileName), EncodePlayer(Player("JOHN", "Smith")));
  EXPECT_EQ(WholePlayerCount(*f.door), 1);
}

TEST(PlayerFile, NameMatching) {
  struct Case {
    std::string first, last;
    int expected;  // record number, 0 when not found
  };
  const Case cases[] = {
      {"MARYANN", "Vandyke", 2},  // spaces do not count
      {"MARY ANN", "Van dyke", 2},
      {"MARYANN", "VANDYKE", 2},  // nor does letter case
      {"john", "SMITH", 1},
      {"MARYANNE", "Vandyke", 0},
      {"JOHN", "Smith", 1},                        // the lowest duplicate wins
      {"LONGNAME", "Featherstonehaughsworth", 4},  // cut to 15 as stored
      {"LONGNAME", "Featherstonehau", 4},
      {"LONGNAME", "Featherstoneha", 0},
  };
  DoorFixture f;
  f.files.Put(kPlayerFileName, EncodePlayer(Player("JOHN", "Smith", 1)) +
                                   EncodePlayer(Player("MARY ANN", "Van dyke", 2)) +
                                   EncodePlayer(Player("JOHN", "Smith", 3)) +
                                   EncodePlayer(Player("LONGNAME", "Featherstonehaughsworth", 4)));
  for (const Case& c : cases) {
    f.door->session.CallerFirstName = c.first;
    f.door->session.CallerLastName = c.last;
    auto found = FindCaller(*f.door);
    if (c.expected == 0) {
      EXPECT_FALSE(found.has_value()) << c.first << " " << c.last;
    } else {
      ASSERT_TRUE(found.has_value()) << c.first << " " << c.last;
      EXPECT_EQ(found->recordNumber, c.expected) << c.first << " " << c.last;
      EXPECT_EQ(found->record.balance, static_cast<float>(c.expected));
    }
  }
}

TEST(PlayerFile, NewPlayerAfterFiveRecords) {
  DoorFixture f;
  f.files.Put(kPlayerFileName, Records(5));
  EXPECT_EQ(AppendPlayer(*f.door, Player("NEW", "One")).recordNumber, 6);
  std::string contents = f.files.Get(kPlayerFileName);
  EXPECT_EQ(contents.size(), 216u);
  EXPECT_EQ(contents.substr(0, 180), Records(5));
  EXPECT_EQ(ReadPlayer(*f.door, 6).firstName, "NEW            ");
  EXPECT_EQ(ReadPlayer(*f.door, 3).balance, 3.0f);
}

TEST(PlayerFile, LocksOnlyInNetworkModeOnePerWrite) {
  for (bool network : {false, true}) {
    DoorFixture f;
    f.door->session.NetworkMode = network;
    f.files.Put(kPlayerFileName, Records(2));
    AppendPlayer(*f.door, Player("A", "B"));
    WritePlayer(*f.door, 1, Player("C", "D", 50));
    UpdatePlayer(*f.door, 2, [](PlayerRecord& r) { r.balance += 10; });
    const int expected = network ? 3 : 0;
    EXPECT_EQ(f.files.lockCalls, expected) << network;
    EXPECT_EQ(f.files.unlockCalls, expected) << network;
    std::vector<std::string> writes;
    for (const auto& entry : f.files.log)
      if (entry.rfind("open", 0) != 0) writes.push_back(entry);
    std::vector<std::string> want;
    if (network) {
      want = {"lock ZENUSERS 72 1099511627776",
              "write ZENUSERS 72 36",
              "sync ZENUSERS",
              "unlock ZENUSERS 72 1099511627776",
              "lock ZENUSERS 0 36",
              "write ZENUSERS 0 36",
              "unlock ZENUSERS 0 36",
              "lock ZENUSERS 36 36",
              "write ZENUSERS 36 36",
              "unlock ZENUSERS 36 36"};
    } else {
      want = {"write ZENUSERS 72 36", "sync ZENUSERS", "write ZENUSERS 0 36",
              "write ZENUSERS 36 36"};
    }
    EXPECT_EQ(writes, want) << network;
    EXPECT_EQ(ReadPlayer(*f.door, 1).balance, 50.0f);
    EXPECT_EQ(ReadPlayer(*f.door, 2).balance, 12.0f);
    EXPECT_EQ(ReadPlayer(*f.door, 3).firstName, "A              ");
  }
}

TEST(PlayerFile, TornFileIsRepairedByTheNextNewPlayer) {
  DoorFixture f;
  std::string torn = Records(5) + EncodePlayer(Player("JOHN", "Smith")).substr(0, 20);
  f.files.Put(kPlayerFileName, torn);
  EXPECT_EQ(f.files.Get(kPlayerFileName).size(), 200u);
  EXPECT_EQ(WholePlayerCount(*f.door), 5);
  // The partial record holds the caller's name, but it is never matched.
  EXPECT_FALSE(FindCaller(*f.door).has_value());
  EXPECT_EQ(AppendPlayer(*f.door, Player("JOHN", "Smith", 100)).recordNumber, 6);
  std::string contents = f.files.Get(kPlayerFileName);
  EXPECT_EQ(contents.size(), 216u);
  EXPECT_EQ(contents.substr(0, 180), Records(5));
  EXPECT_EQ(contents.substr(180), EncodePlayer(Player("JOHN", "Smith", 100)));
  EXPECT_EQ(FindCaller(*f.door)->recordNumber, 6);
}

TEST(PlayerFile, LockHeldElsewhereIsWaitedForThenDenied) {
  DoorFixture f;
  f.door->session.NetworkMode = true;
  f.files.Put(kPlayerFileName, Records(3));
  test::OtherNode otherNode(f.files, kPlayerFileName);
  ASSERT_TRUE(otherNode.Hold(36, 36));
  try {
    WritePlayer(*f.door, 2, Player("C", "D", 50));
    FAIL() << "no failure";
  } catch (const DoorFailure& failure) {
    EXPECT_EQ(failure.code, kPermissionDenied);
  }
  EXPECT_EQ(f.door->failure.failLocation, 1);
  EXPECT_NEAR(f.clock.paused, 5.0, 1e-9);  // bounded, in short pauses
  EXPECT_EQ(f.files.unlockCalls, 0);
  EXPECT_EQ(f.files.Get(kPlayerFileName), Records(3));
  // Its neighbours are free.
  f.door->failure.failLocation = kNoLocation;
  WritePlayer(*f.door, 3, Player("E", "F", 60));
  EXPECT_EQ(ReadPlayer(*f.door, 3).balance, 60.0f);
}

// The policy alone decides: how long a lock held elsewhere is waited for, and what runs when
// the wait is given up (before the failure), for every write that locks.
TEST(PlayerFile, TheLockPolicyGivesTheWaitAndWhatGivingUpRuns) {
  struct Case {
    double waitSeconds;
    std::function<void(PlayerFile&)> write;
  };
  const std::vector<Case> cases = {
      {0.5, [](PlayerFile& p) { p.Write(2, Player("C", "D", 50)); }},
      {1.0, [](PlayerFile& p) { p.Update(2, [](PlayerRecord& r) { r.balance = 7; }); }},
      {2.0, [](PlayerFile& p) { p.ResetAllBalances(0); }},
  };
  for (const Case& c : cases) {
    test::FakeFiles files;
    test::FakeClock clock;
    files.Put(kPlayerFileName, Records(3));
    test::OtherNode otherNode(files, kPlayerFileName);
    ASSERT_TRUE(otherNode.Hold(36, 36));
    std::vector<double> givenUpAt;
    LockPolicy policy;
    policy.network = true;
    policy.waitSeconds = c.waitSeconds;
    policy.onGiveUp = [&] { givenUpAt.push_back(clock.paused); };
    PlayerFile players(files, clock, policy);
    try {
      c.write(players);
      ADD_FAILURE() << "no failure after " << c.waitSeconds;
    } catch (const DoorFailure& failure) {
      EXPECT_EQ(failure.code, kPermissionDenied);
    }
    ASSERT_EQ(givenUpAt.size(), 1u) << c.waitSeconds;
    EXPECT_NEAR(givenUpAt[0], c.waitSeconds, 1e-9);
    EXPECT_NEAR(clock.paused, c.waitSeconds, 1e-9);
    EXPECT_EQ(files.Get(kPlayerFileName).substr(36, 36), Records(3).substr(36, 36));
  }
}

TEST(PlayerFile, LockReleasedWithinTheWaitIsTaken) {
  DoorFixture f;
  HookedClock clock(f.clock);
  f.door->platform.clock = &clock;
  f.door->session.NetworkMode = true;
  f.files.Put(kPlayerFileName, Records(3));
  test::OtherNode otherNode(f.files, kPlayerFileName);
  ASSERT_TRUE(otherNode.Hold(36, 36));
  clock.onPause = [&] {
    if (clock.pauses == 3) {
      // The other node's settlement lands while this one waits.
      otherNode.Write(36, EncodePlayer(Player("P2", "X", 500)));
      otherNode.Release();
    }
  };
  PlayerRecord written = UpdatePlayer(*f.door, 2, [](PlayerRecord& r) { r.balance += 25; });
  EXPECT_EQ(clock.pauses, 3);
  EXPECT_EQ(written.balance, 525.0f);  // the other node's change is kept
  EXPECT_EQ(ReadPlayer(*f.door, 2).balance, 525.0f);
}

// A host's stop cuts enrolment's lock wait to the stop's grace, and the visit then leaves the
// way a stop goes, not as a failure: nothing is written.
TEST(PlayerFile, AStopEndsTheEnrolmentsLockWaitAsAStop) {
  DoorFixture f;
  HookedClock clock(f.clock);
  f.door->platform.clock = &clock;
  test::FakeStopSignals stops;
  f.door->platform.stopSignals = &stops;
  f.door->session.NetworkMode = true;
  f.files.Put(kPlayerFileName, Records(5));
  test::OtherNode otherNode(f.files, kPlayerFileName);
  ASSERT_TRUE(otherNode.Hold(180, uint64_t{1} << 40));
  clock.onPause = [&] {
    if (clock.pauses == 3) stops.requested = true;
  };
  try {
    AppendPlayer(*f.door, Player("JOHN", "Smith"));
    ADD_FAILURE() << "the enrolment went on under a stop";
  } catch (const VisitEnding& ending) {
    EXPECT_EQ(ending.reason, EndReason::kHostStop);
  }
  EXPECT_NEAR(f.clock.paused, 0.3 + kStopGraceSeconds, 0.15);  // not the wait's 5 s
  EXPECT_EQ(f.files.Get(kPlayerFileName), Records(5));
}

// Five records on a network door, and another node that has taken the end of the file and is
// about to write `appended` as record 6: it does, and lets go, at this node's first pause.
struct EnrolmentRace : DoorFixture {
  explicit EnrolmentRace(const PlayerRecord& appended) {
    door->platform.clock = &hooked;
    door->session.NetworkMode = true;
    files.Put(kPlayerFileName, Records(5));
    other = std::make_unique<test::OtherNode>(files, kPlayerFileName);
    held = other->Hold(180, uint64_t{1} << 40);
    hooked.onPause = [this, appended] {
      other->Write(180, EncodePlayer(appended));
      other->Release();
      hooked.onPause = nullptr;
    };
  }
  HookedClock hooked{clock};
  std::unique_ptr<test::OtherNode> other;
  bool held = false;  // the other node has the end of the file
};

TEST(PlayerFile, TwoNodesEnrollingAtOnceGetDifferentRecords) {
  EnrolmentRace f(Player("OTHER", "Node"));
  ASSERT_TRUE(f.held);
  EXPECT_EQ(AppendPlayer(*f.door, Player("JOHN", "Smith")).recordNumber, 7);
  std::string contents = f.files.Get(kPlayerFileName);
  EXPECT_EQ(contents.size(), 252u);
  EXPECT_EQ(contents.substr(180, 36), EncodePlayer(Player("OTHER", "Node")));
  EXPECT_EQ(contents.substr(216), EncodePlayer(Player("JOHN", "Smith")));
}

TEST(PlayerFile, TheSameNameEnrolledOnTwoNodesAtOnceGetsOneRecord) {
  // The other node enrols the same caller and has already played from the record when this
  // node gets the end of the file.
  EnrolmentRace f(Player("JOHN", "Smith", 130, "4", "n"));
  ASSERT_TRUE(f.held);
  FoundPlayer enrolled = AppendPlayer(*f.door, Player("JOHN", "Smith"));
  EXPECT_EQ(enrolled.recordNumber, 6);
  EXPECT_EQ(enrolled.record.balance, 130.0f);
  EXPECT_EQ(enrolled.record.stopTotal, "4");
  EXPECT_EQ(f.files.Get(kPlayerFileName).size(), 216u);
  EXPECT_EQ(f.files.unlockCalls, 2);  // the other node's and this one's: no lock is left held
}

// Another process cut the file short after the visit read its records: the record's place is
// not there to read or rewrite, and nothing may be written in its stead.
TEST(PlayerFile, ARecordCutShortIsAFailureAndNothingIsWritten) {
  struct Case {
    const char* what;
    std::string left;  // what the other process left of five records
    std::function<void(Door&)> step;
  };
  const Case cases[] = {
      {"update of a vanished record", "",
       [](Door& d) { UpdatePlayer(d, 5, [](PlayerRecord& r) { r.balance += 20; }); }},
      {"update of a torn record", Records(4) + Records(5).substr(144, 10),
       [](Door& d) { UpdatePlayer(d, 5, [](PlayerRecord& r) { r.balance += 20; }); }},
      {"write past the end", Records(2), [](Door& d) { WritePlayer(d, 5, Player("A", "B")); }},
      {"read of a vanished record", Records(3), [](Door& d) { ReadPlayer(d, 4); }},
  };
  for (const Case& c : cases) {
    for (bool network : {false, true}) {
      DoorFixture f;
      f.door->session.NetworkMode = network;
      f.files.Put(kPlayerFileName, c.left);
      try {
        c.step(*f.door);
        ADD_FAILURE() << c.what << ": no failure";
      } catch (const DoorFailure& failure) {
        EXPECT_EQ(failure.code, kInputPastEnd) << c.what;
      }
      EXPECT_EQ(f.files.Get(kPlayerFileName), c.left) << c.what;
    }
  }
}

TEST(PlayerFile, FileFailuresCarryTheirCode) {
  DoorFixture f;
  test::FaultyFiles faulty(f.files);
  faulty.failPath = kPlayerFileName;
  faulty.failErrno = 28;  // ENOSPC
  f.door->platform.files = &faulty;
  try {
    AppendPlayer(*f.door, Player("A", "B"));
    FAIL() << "no failure";
  } catch (const DoorFailure& failure) {
    EXPECT_EQ(failure.code, kDiskFull);
  }
  EXPECT_EQ(f.door->failure.failLocation, 1);
}

// The SysOp's listing while another node is half-way through writing record 2 under its lock:
// it waits for the lock and shows the record as written, never the half of it.
TEST(PlayerFile, LockedListingWaitsForARecordBeingWritten) {
  DoorFixture f;
  HookedClock clock(f.clock);
  f.files.Put(kPlayerFileName, Records(3) + "TORN");  // a partial record is never listed
  test::OtherNode otherNode(f.files, kPlayerFileName);
  ASSERT_TRUE(otherNode.Hold(36, 36));
  const std::string settled = EncodePlayer(Player("NEWNAME", "Y", 777, "4", "n"));
  otherNode.Write(36, settled.substr(0, 20));
  clock.onPause = [&] {
    otherNode.Write(36, settled);
    otherNode.Release();
  };
  std::vector<PlayerRecord> players = SysOpPlayers(f.files, clock).ReadAll();
  EXPECT_EQ(clock.pauses, 1);
  ASSERT_EQ(players.size(), 3u);
  EXPECT_EQ(EncodePlayer(players[0]), EncodePlayer(Player("P1", "X", 1)));
  EXPECT_EQ(EncodePlayer(players[1]), settled);
  EXPECT_EQ(EncodePlayer(players[2]), EncodePlayer(Player("P3", "X", 3)));
  EXPECT_TRUE(f.files.Data(kPlayerFileName).locks.empty()) << "every lock let go";
}

// A new season while another node settles record 2 and a third enrols a player: each record
// is reset as it stands once its lock is free, only the balance changes, and the record
// enrolled meanwhile is reached too.
TEST(PlayerFile, ResetSetsEveryBalanceUnderTheRecordLocks) {
  DoorFixture f;
  HookedClock clock(f.clock);
  f.files.Put(kPlayerFileName, Records(3));
  test::OtherNode otherNode(f.files, kPlayerFileName);
  ASSERT_TRUE(otherNode.Hold(36, 36));
  clock.onPause = [&] {
    otherNode.Write(36, EncodePlayer(Player("P2", "Settled", 55, "7", "n")));
    otherNode.Release();
    otherNode.Write(108, EncodePlayer(Player("P4", "New", 100)));
  };
  EXPECT_EQ(SysOpPlayers(f.files, clock).ResetAllBalances(250), 4);
  const std::vector<PlayerRecord> players = SysOpPlayers(f.files, clock).ReadAll();
  ASSERT_EQ(players.size(), 4u);
  EXPECT_EQ(EncodePlayer(players[0]), EncodePlayer(Player("P1", "X", 250)));
  EXPECT_EQ(EncodePlayer(players[1]), EncodePlayer(Player("P2", "Settled", 250, "7", "n")));
  EXPECT_EQ(EncodePlayer(players[2]), EncodePlayer(Player("P3", "X", 250)));
  EXPECT_EQ(EncodePlayer(players[3]), EncodePlayer(Player("P4", "New", 250)));
  EXPECT_TRUE(f.files.Data(kPlayerFileName).locks.empty()) << "every lock let go";
}

TEST(PlayerFile, SysOpCommandsNeverCreateThePlayerFile) {
  for (bool reset : {false, true}) {
    DoorFixture f;
    try {
      if (reset)
        SysOpPlayers(f.files, f.clock).ResetAllBalances(100);
      else
        SysOpPlayers(f.files, f.clock).ReadAll();
      ADD_FAILURE() << "no failure";
    } catch (const DoorFailure& failure) {
      EXPECT_EQ(failure.code, kFileNotFound);
    }
    EXPECT_FALSE(f.files.Has(kPlayerFileName));
  }
}

}  // namespace
}  // namespace zendaro
