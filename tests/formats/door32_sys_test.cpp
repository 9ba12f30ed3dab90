/*
 * Feeds literal text to the DOOR32.SYS decoder, to the helpers that split host text into lines and
 * read a number from one, and to the function that picks a drop file format from a path. Each test
 * compares returned values only, so none touches the disk or depends on another. Bad input is
 * expected to decode rather than fail: what is missing or unreadable comes back as an empty
 * string, zero, an unset optional or kUnknown.
 */
#include "formats/door32_sys.h"

#include <gtest/gtest.h>

#include <string>

#include "formats/drop_file_kind.h"
#include "formats/text_lines.h"

namespace zendaro {
namespace {

using CommType = Door32Sys::CommType;

// The numeric values all differ, so a decoder that swaps two lines or is off by one fails here.
TEST(Door32Sys, EveryLineInPlace) {
  const Door32Sys d = DecodeDoor32Sys(
      "2\r\n7\r\n38400\r\nMystic Harbour 1.12\r\n1234\r\nAnn "
      "Lee\r\nannie\r\n30\r\n45\r\n1\r\n3\r\n");
  EXPECT_EQ(d.commType, CommType::kTelnet);
  EXPECT_EQ(d.handle, "7");
  EXPECT_EQ(d.connectSpeed, "38400");
  EXPECT_EQ(d.bbsId, "Mystic Harbour 1.12");
  EXPECT_EQ(d.recordNumber, 1234);
  EXPECT_EQ(d.realName, "Ann Lee");
  EXPECT_EQ(d.alias, "annie");
  EXPECT_EQ(d.securityLevel, 30);
  EXPECT_EQ(d.minutesLeft, 45);
  EXPECT_EQ(d.emulation, 1);
  EXPECT_EQ(d.node, 3);
}

TEST(Door32Sys, LineEndsShortFilesAndBlanks) {
  struct Case {
    const char* name;
    std::string text;
    CommType comm;
    std::string realName;
    int minutes;
    int node;
  } cases[] = {
      {"LF only", "0\n0\n0\nB\n1\nAnn Lee\nann\n10\n20\n0\n4\n", CommType::kLocal, "Ann Lee", 20,
       4},
      {"no end on the last line", "1\r\n5\r\n2400\r\nB\r\n1\r\nBo\r\nb\r\n1\r\n9\r\n0\r\n12",
       CommType::kSerial, "Bo", 9, 12},
      {"cut after the names", "0\r\n0\r\n0\r\nB\r\n1\r\nAnn Lee\r\n", CommType::kLocal, "Ann Lee",
       0, 0},
      {"blanks around values", " 2 \r\n 9\r\n\r\nB\r\n\r\n\tAnn Lee \r\n\r\n\r\n 15 \r\n\r\n 2\r\n",
       CommType::kTelnet, "Ann Lee", 15, 2},
      {"empty file", "", CommType::kUnknown, "", 0, 0},
      {"comm type out of range", "3\r\n", CommType::kUnknown, "", 0, 0},
      {"comm type not a number", "telnet\r\n", CommType::kUnknown, "", 0, 0},
      {"numbers that are none", "0\r\n0\r\n0\r\nB\r\nx\r\nA\r\nA\r\n1.5\r\nlots\r\nY\r\n-\r\n",
       CommType::kLocal, "A", 0, 0},
  };
  for (const Case& c : cases) {
    const Door32Sys d = DecodeDoor32Sys(c.text);
    EXPECT_EQ(d.commType, c.comm) << c.name;
    EXPECT_EQ(d.realName, c.realName) << c.name;
    EXPECT_EQ(d.minutesLeft, c.minutes) << c.name;
    EXPECT_EQ(d.node, c.node) << c.name;
  }
  // An unreadable record number stays unset instead of becoming 0, unlike the minutes and the
  // node.
  EXPECT_FALSE(DecodeDoor32Sys("0\r\n0\r\n0\r\nB\r\nnone\r\n").recordNumber.has_value());
  // The raw text survives even when the type is kUnknown.
  EXPECT_EQ(DecodeDoor32Sys("3\r\n").commTypeText, "3");
}

// The whole line must be a number, so "12 minutes" gives nothing rather than 12. Values beyond an
// int stop at its limits: 99999999999 becomes 2147483647.
TEST(Door32Sys, NumbersOnALine) {
  struct Case {
    const char* line;
    std::optional<int> value;
  } cases[] = {
      {"30", 30},
      {"-3", -3},
      {"+7", 7},
      {"0", 0},
      {"", {}},
      {"-", {}},
      {"1.5", {}},
      {"12 minutes", {}},
      {"x1", {}},
      {"99999999999", 2147483647},
      {"-99999999999", -2147483647 - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(HostFileNumber(c.line), c.value) << c.line;
}

TEST(Door32Sys, AnyBytesDecode) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  for (const std::string& text :
       {bytes, bytes + bytes, std::string(100000, '\n'), std::string(5000, '9') + "\n"}) {
    const Door32Sys d = DecodeDoor32Sys(text);
    EXPECT_LE(d.realName.size(), text.size());
  }
  EXPECT_EQ(DecodeDoor32Sys(std::string(5000, '9') + "\n").commType, CommType::kUnknown);
  // Short text is padded with empty lines up to the count asked for.
  EXPECT_EQ(HostFileLines("a\r\nb", 4), (std::vector<std::string>{"a", "b", "", ""}));
  // Only the one CR directly before an LF is dropped; a CR elsewhere stays in the line and does
  // not end it.
  EXPECT_EQ(HostFileLines("a\r\r\nb\rc\n", 2), (std::vector<std::string>{"a\r", "b\rc"}));
}

// The whole last path component must match: MYDOOR.SYS merely ends in DOOR.SYS, and a trailing
// slash leaves no name, so both fall back to kPcBoard.
TEST(DropFileKind, ByNameInAnyCase) {
  struct Case {
    const char* path;
    DropFileKind kind;
  } cases[] = {
      {"DOOR32.SYS", DropFileKind::kDoor32},
      {"/bbs/node1/door32.sys", DropFileKind::kDoor32},
      {"node1/Door.Sys", DropFileKind::kDoorSys},
      {"PCBOARD.SYS", DropFileKind::kPcBoard},
      {"pcboard.sys", DropFileKind::kPcBoard},
      {"/bbs/door32.sys/", DropFileKind::kPcBoard},
      {"door32.sys.bak", DropFileKind::kPcBoard},
      {"MYDOOR.SYS", DropFileKind::kPcBoard},
      {"", DropFileKind::kPcBoard},
  };
  for (const Case& c : cases) EXPECT_EQ(DropFileKindForName(c.path), c.kind) << c.path;
}

}  // namespace
}  // namespace zendaro
