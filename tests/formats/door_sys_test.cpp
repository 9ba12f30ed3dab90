/*
 * Checks the DOOR.SYS decoder against text built from a map of line numbers to contents, or
 * written out by hand for the short file. Fields are found purely by line number, so a test sets
 * just the lines it is about and compares the decoded members. Odd or missing values must fall
 * back to plain graphics, a flag that is off, zero, an empty string or an unset optional.
 */
#include "formats/door_sys.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/host_drop_file_text.h"

namespace zendaro {
namespace {

// 52 lines as a host writes them, with the ones the door reads given by number.
std::string DoorSysTextOf(const std::map<int, std::string>& lines,
                          const std::string& end = "\r\n") {
  return test::DoorSysText(lines, "filler", end);
}

const std::map<int, std::string> kAnnOnCom1 = {
    {1, "COM1:"},   {2, "19200"}, {4, "2"},   {6, "Y"},   {7, "N"},   {8, "Y"},  {10, "Ann Lee"},
    {14, "SECRET"}, {15, "30"},   {19, "42"}, {20, "GR"}, {26, "77"}, {38, "Y"}, {44, "09:41"},
};

TEST(DoorSys, TheLinesTheDoorReads) {
  // Both line ends must give equal values; a CR left behind would turn "COM1:" into a different
  // port.
  for (const std::string end : {"\r\n", "\n"}) {
    const DoorSys d = DecodeDoorSys(DoorSysTextOf(kAnnOnCom1, end));
    EXPECT_EQ(d.port, "COM1:");
    EXPECT_EQ(d.speed, "19200");
    EXPECT_EQ(d.node, 2);
    EXPECT_TRUE(d.displayOn);
    EXPECT_FALSE(d.printerOn);
    EXPECT_TRUE(d.pageBellOn);
    EXPECT_EQ(d.fullName, "Ann Lee");
    EXPECT_EQ(d.securityLevel, 30);
    EXPECT_EQ(d.minutesLeft, 42);
    EXPECT_EQ(d.graphics, DoorSys::Graphics::kAnsi);
    EXPECT_EQ(d.recordNumber, 77);
    EXPECT_TRUE(d.errorCorrected);
    EXPECT_EQ(d.logonTime, "09:41");
  }
}

TEST(DoorSys, GraphicsAndFlags) {
  struct Case {
    const char* graphics;
    DoorSys::Graphics expected;
  } cases[] = {
      {"GR", DoorSys::Graphics::kAnsi},     {"gr", DoorSys::Graphics::kAnsi},
      {"NG", DoorSys::Graphics::kPlain},    {"7E", DoorSys::Graphics::kSevenBit},
      {"7e", DoorSys::Graphics::kSevenBit}, {"", DoorSys::Graphics::kPlain},
      {"RIP", DoorSys::Graphics::kPlain},
  };
  // Case does not matter, and empty or unknown text such as "RIP" counts as plain.
  for (const Case& c : cases)
    EXPECT_EQ(DecodeDoorSys(DoorSysTextOf({{20, c.graphics}})).graphics, c.expected) << c.graphics;
  struct Flag {
    const char* text;
    bool on;
  } flags[] = {{"Y", true}, {"y", true}, {"Yes", true}, {"N", false}, {"", false}, {"1", false}};
  // One text goes into all four flag lines at once. "Yes" turns them on as "Y" does, while "1" and
  // an empty line leave them off.
  for (const Flag& f : flags) {
    const DoorSys d =
        DecodeDoorSys(DoorSysTextOf({{6, f.text}, {7, f.text}, {8, f.text}, {38, f.text}}));
    EXPECT_EQ(d.displayOn, f.on) << f.text;
    EXPECT_EQ(d.printerOn, f.on) << f.text;
    EXPECT_EQ(d.pageBellOn, f.on) << f.text;
    EXPECT_EQ(d.errorCorrected, f.on) << f.text;
  }
}

TEST(DoorSys, AShortFileReadsItsMissingLinesAsEmpty) {
  const DoorSys d = DecodeDoorSys("COM0:\r\n0\r\n8\r\n5\r\nY\r\nY\r\nY\r\nN\r\nBo Ek\r\n");
  EXPECT_EQ(d.port, "COM0:");
  EXPECT_EQ(d.node, 5);
  EXPECT_EQ(d.fullName, "");  // line 10 is missing; line 9 held the name
  EXPECT_EQ(d.minutesLeft, 0);
  EXPECT_FALSE(d.recordNumber.has_value());
  EXPECT_EQ(d.logonTime, "");
  EXPECT_EQ(DecodeDoorSys("").port, "");
}

}  // namespace
}  // namespace zendaro
