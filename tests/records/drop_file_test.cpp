/*
 * Checks that the 128-byte drop file survives being read, changed in the Session and written back,
 * with bytes the door does not own left as the host wrote them. Most tests build a sample file,
 * let ReadBack load it through ReadDropFile, alter Session fields, call WriteDropFile and compare
 * the stored bytes by offset. The read has to succeed first: after a failed read the write-back
 * does nothing. The rest cover the field encodings, rounding and clamping, and files that are
 * short, long or gone.
 */
#include <gtest/gtest.h>

#include "base/failure.h"
#include "support/door_fixture.h"
#include "support/sample_drop_file.h"
#include "visit/session_drop_file.h"

namespace zendaro::test {
namespace {

constexpr const char* kPath = "node1/PCBOARD.SYS";

// A door that has read `bytes` as its drop file, with the Session taken from it as start-up
// would for the fields the write-back owns.
struct ReadBack : DoorFixture {
  // The file and its path must be in place before ReadDropFile runs, and the Session fields can be
  // filled just after it, since they derive from the parsed record. Leaving one out would make the
  // write-back change bytes in tests that expect none to change.
  explicit ReadBack(const std::string& bytes) {
    files.Put(kPath, bytes);
    Session& s = door->session;
    s.DropFilePath = kPath;
    ReadDropFile(*door);
    const DropFile& d = s.DropFile;
    // The file counts whole minutes and the Session counts seconds, so 30 becomes 1800 here and is
    // divided again on the way out.
    s.SecondsLeft = DropFileInteger(d.minutesRemaining) * 60.0f;
    s.CreditMinutes = DropFileInteger(d.creditMinutes);
    s.DisplayOn = d.displayFlag == "-1";
    // Matches the sample's first name, so the write-back sees the name as unchanged.
    s.CallerFirstName = "JOHN";
  }
  std::string Written() { return files.Get(kPath); }
};

// Offsets where two files differ.
std::vector<size_t> Differences(const std::string& a, const std::string& b) {
  std::vector<size_t> out;
  // The length tests come first, so neither string is read past its end, and offsets that exist in
  // just one of the two count as different.
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
    if (i >= a.size() || i >= b.size() || a[i] != b[i]) out.push_back(i);
  return out;
}

TEST(DropFile, SampleIsOneRecord) {
  EXPECT_EQ(SampleDropFile().bytes.size(), 128u);
}

TEST(DropFile, ParseAndEncodeKeepEveryByte) {
  std::string bytes(128, '\0');
  // Because 37 is odd, the 128 values are all distinct modulo 256, so a field moved or swapped in
  // either direction shows up.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 37 + 11);
  EXPECT_EQ(EncodeDropFile(ParseDropFile(bytes)), bytes);

  DropFile d = ParseDropFile(SampleDropFile().bytes);
  EXPECT_EQ(d.connectSpeed, "2400 ");
  EXPECT_EQ(d.firstName, "JOHN           ");
  EXPECT_EQ(d.logonTime, "14:25");
  EXPECT_EQ(d.fullName, "JOHN SMITH               ");
  EXPECT_EQ(d.comPort, "1");
  EXPECT_EQ(DropFileInteger(d.userRecordNumber), 412);
  EXPECT_EQ(DropFileInteger(d.downloadAllowance), 1024);
  EXPECT_EQ(DropFileInteger(d.creditMinutes), 7);
  EXPECT_EQ(DropFileInteger(d.minutesRemaining), 30);
}

TEST(DropFile, IntegersAreLittleEndianTwosComplement) {
  for (int16_t v : {0, 1, -1, 255, 256, -3, 32767, -32768}) {
    EXPECT_EQ(EncodeDropFileInteger(v), Int16Bytes(v));
    EXPECT_EQ(DropFileInteger(EncodeDropFileInteger(v)), v);
  }
  // Low byte first, FD FF is 0xFFFD, or 65533, which less 65536 is -3. The explicit lengths here
  // and below matter for strings with NULs, which would otherwise end early.
  EXPECT_EQ(DropFileInteger(std::string("\xFD\xFF", 2)), -3);
  EXPECT_EQ(DropFileText(std::string("AB\0\0", 4)), "AB  ");
}

TEST(DropFile, VisitThatOnlySpentTimeChangesOnlyMinutesRemaining) {
  std::string original = SampleDropFile().Minutes(30).bytes;
  ReadBack f(original);
  // 1800 - 430 leaves 1370 seconds, or 22.83 minutes, which rounds to 23. Both 30 and 23 fit in
  // the low byte, so offset 109 changes and 110 stays zero.
  f.door->session.SecondsLeft -= 7 * 60 + 10;  // 22 min 50 s left
  WriteDropFile(*f.door);
  std::string written = f.Written();
  EXPECT_EQ(Differences(original, written), (std::vector<size_t>{109}));
  EXPECT_EQ(DropFileInteger(written.substr(109, 2)), 23);
  EXPECT_EQ(f.DropFileWrites(), 1);
}

TEST(DropFile, UntouchedVisitWritesTheSameBytesTwice) {
  std::string original = SampleDropFile().bytes;
  // NULs in text fields the door does not own go back as NULs.
  original.replace(40, 12, std::string("PW\0\0\0\0\0\0\0\0\0\0", 12));
  ReadBack f(original);
  WriteDropFile(*f.door);
  EXPECT_EQ(f.Written(), original);
  // A second write must not depend on anything the first used up, and it goes out even though
  // nothing changed.
  WriteDropFile(*f.door);
  EXPECT_EQ(f.Written(), original);
  EXPECT_EQ(f.DropFileWrites(), 2);
}

TEST(DropFile, SysOpFlagsGoBackAsToggled) {
  std::string original = SampleDropFile().Set(2, "-1").Display(" 0").bytes;
  ReadBack f(original);
  // The two flags travel differently: the printer flag is edited as text in the record itself,
  // while the display flag is a bool in the Session that is encoded as "-1" or " 0" when written.
  f.door->session.DropFile.PrinterFlag = " 0";  // the printer key, once
  f.door->session.DisplayOn = true;             // the display key, once
  WriteDropFile(*f.door);
  std::string written = f.Written();
  EXPECT_EQ(Differences(original, written), (std::vector<size_t>{0, 1, 2, 3}));
  EXPECT_EQ(written.substr(0, 2), "-1");
  EXPECT_EQ(written.substr(2, 2), " 0");

  f.door->session.DisplayOn = false;
  WriteDropFile(*f.door);
  EXPECT_EQ(f.Written().substr(0, 2), " 0");
}

TEST(DropFile, LongerFileKeepsItsTailAndIsWrittenOnceAtTheStart) {
  std::string tail;
  for (int i = 0; i < 16; ++i) tail.push_back(static_cast<char>(0xA0 + i));
  std::string original = SampleDropFile().bytes + tail;
  ReadBack f(original);
  f.door->session.SecondsLeft = 5 * 60;
  // Drops the entries made while reading, so the log below shows the write-back alone: one open
  // and one write of 128 bytes at offset 0, which leaves the tail untouched.
  f.files.log.clear();
  WriteDropFile(*f.door);
  std::string written = f.Written();
  ASSERT_EQ(written.size(), 144u);
  EXPECT_EQ(written.substr(128), tail);
  EXPECT_EQ(DropFileInteger(written.substr(109, 2)), 5);
  EXPECT_EQ(f.files.log,
            (std::vector<std::string>{"open node1/PCBOARD.SYS", "write node1/PCBOARD.SYS 0 128"}));
}

// Halves go to the even neighbour: 90 s is 1.5 and gives 2, 150 s is 2.5 and also gives 2, and -30
// s is -0.5 and gives 0. Clamping has to come before the conversion, as turning a float that is
// out of range into a 16-bit integer is undefined in C++.
TEST(DropFile, TimeAndCreditsRoundHalfToEvenAndClampTo16Bits) {
  struct Case {
    float seconds;
    float credit;
    int16_t minutesField;
    int16_t creditField;
  } cases[] = {
      {89, 0, 1, 0},
      {90, 2.5f, 2, 2},
      {150, 3.5f, 2, 4},
      {-30, -0.5f, 0, 0},
      {-90, -1.5f, -2, -2},
      {-180, -3, -3, -3},
      {32767 * 60.0f, 32767, 32767, 32767},
      {40000 * 60.0f, 1e6f, 32767, 32767},  // would not fit: the nearest value that does
      {-40000 * 60.0f, -1e6f, -32768, -32768},
  };
  for (const Case& c : cases) {
    ReadBack f(SampleDropFile().bytes);
    f.door->session.SecondsLeft = c.seconds;
    f.door->session.CreditMinutes = c.credit;
    WriteDropFile(*f.door);
    std::string written = f.Written();
    EXPECT_EQ(DropFileInteger(written.substr(109, 2)), c.minutesField) << c.seconds;
    EXPECT_EQ(DropFileInteger(written.substr(78, 2)), c.creditField) << c.credit;
  }
}

// Some hosts pad the first name with NULs: an unchanged name goes back byte for byte, a
// changed one in the door's own form, filled with spaces.
TEST(DropFile, FirstNameGoesBackAsReadUnlessItChanged) {
  struct Case {
    std::string field;   // as the host wrote it
    std::string caller;  // CallerFirstName at the write-back
    std::string written;
  };
  const Case cases[] = {
      {Padded("JOHN", 15, '\0'), "JOHN", Padded("JOHN", 15, '\0')},
      {Padded("JOHN", 15, ' '), "JOHN", Padded("JOHN", 15, ' ')},
      {std::string("JO\0\0N", 5) + std::string(10, ' '), "JO  N",
       std::string("JO\0\0N", 5) + std::string(10, ' ')},
      {Padded("JOHN", 15, '\0'), "MARY", Padded("MARY", 15, ' ')},
  };
  for (const Case& c : cases) {
    std::string original = SampleDropFile().FirstName(c.field).bytes;
    ReadBack f(original);
    f.door->session.CallerFirstName = c.caller;
    WriteDropFile(*f.door);
    // The comparison works on the name as text, with NULs as spaces and the padding dropped, so
    // "JO", two NULs and "N" equals "JO  N" and the raw bytes go back.
    EXPECT_EQ(f.Written().substr(25, 15), c.written) << c.caller;
    // Everything outside the 15 bytes from offset 25 must match the original, whichever form the
    // name took.
    EXPECT_EQ(f.Written().substr(0, 25) + f.Written().substr(40),
              original.substr(0, 25) + original.substr(40));
  }
}

TEST(DropFile, ShortOrMissingFileFailsAndIsNeverWritten) {
  DoorFixture f;
  Session& s = f.door->session;
  s.DropFilePath = kPath;
  // 100 bytes is less than one record, so the read fails as input past end instead of yielding a
  // partly filled record.
  f.files.Put(kPath, SampleDropFile().bytes.substr(0, 100));
  try {
    ReadDropFile(*f.door);
    FAIL() << "read a short file";
  } catch (const DoorFailure& failure) {
    EXPECT_EQ(failure.code, kInputPastEnd);
  }
  EXPECT_EQ(f.door->failure.failLocation, 10040);
  EXPECT_FALSE(s.DropFileRead);
  f.files.log.clear();
  // With DropFileRead still false this returns quietly without even opening the file, so a record
  // that was never loaded cannot overwrite the host's.
  WriteDropFile(*f.door);
  EXPECT_TRUE(f.files.log.empty());
  EXPECT_EQ(f.files.Get(kPath).size(), 100u);
  EXPECT_EQ(f.DropFileWrites(), 0);

  DoorFixture g;
  g.door->session.DropFilePath = "missing/PCBOARD.SYS";
  try {
    ReadDropFile(*g.door);
    FAIL() << "read a missing file";
  } catch (const DoorFailure& failure) {
    EXPECT_EQ(failure.code, kFileNotFound);
  }
  EXPECT_FALSE(g.door->session.DropFileRead);
}

TEST(DropFile, WriteBackNeverCreatesTheFile) {
  ReadBack f(SampleDropFile().bytes);
  // The file disappears between a good read and the write-back. Unlike the case of a failed read,
  // this one throws, and the open must not create a new file in its place.
  f.files.Remove(kPath);
  EXPECT_THROW(WriteDropFile(*f.door), DoorFailure);
  EXPECT_FALSE(f.files.Has(kPath));
  EXPECT_EQ(f.DropFileWrites(), 0);
}

}  // namespace
}  // namespace zendaro::test
