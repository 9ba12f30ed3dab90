/*
 * Checks the text helpers by exact result, with no state shared between the tests. The longer
 * lists are tables walked by one loop that prints the failing input, so a new case is just one
 * more row.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <limits>

namespace zendaro {
namespace {

TEST(Text, SpacesCaseAndTrailing) {
  EXPECT_EQ(RemoveSpaces("  12 3"), "123");
  EXPECT_EQ(RemoveSpaces(""), "");
  EXPECT_EQ(RemoveSpaces("a\tb c"), "a\tbc");  // only byte 32 is a space
  EXPECT_EQ(LowerCase("MiXeD 123"), "mixed 123");
  // The literal is split because a hex escape takes every hex digit after it: the "A" would become
  // part of the escape.
  EXPECT_EQ(LowerCase("\x8E"
                      "A"),
            "\x8E"
            "a");  // bytes above 127 stay
  EXPECT_EQ(TrimRight("JOHN           "), "JOHN");
  EXPECT_EQ(TrimRight("     "), "");
  EXPECT_EQ(TrimRight(" X "), " X");
  // Only spaces are trimmed; a tab at the end stays.
  EXPECT_EQ(TrimRight("a\t"), "a\t");
}

TEST(Text, ControlBytesAreShownAsSpaces) {
  // Each control byte becomes one space, so the length stays 14 and "[2J" is left as plain text.
  EXPECT_EQ(ShownText(std::string("EVIL\x1b[2J\x1b]0;t\x07", 14)), "EVIL [2J ]0;t ");
  EXPECT_EQ(ShownText("A\r\nB\tC\x7f"), "A  B C ");
  // The length is given because a string built from the bare literal would end at the NUL and be
  // empty.
  EXPECT_EQ(ShownText(std::string("\0x", 2)), " x");
  // The PC's own letters and line drawing above 127 stay.
  EXPECT_EQ(ShownText("\x8E\xC4\xFF ~"), "\x8E\xC4\xFF ~");
}

// Plain form holds while seven digits suffice: 1/3 fits as .3333333, but 1/30 would need more than
// seven decimals and turns to E form.
TEST(Text, NumberForm) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {0, " 0"},
      {100, " 100"},
      {-60, "-60"},
      {0.5f, " .5"},
      {1.5f, " 1.5"},
      {1234567, " 1234567"},
      {10000000, " 1E+07"},
      {12345678, " 1.234568E+07"},
      {-1, "-1"},
      {-0.5f, "-.5"},
      {0.1f, " .1"},
      {1500, " 1500"},
      {1.0f / 3, " .3333333"},
      {-10000000, "-1E+07"},
      {102400, " 102400"},
      {0.0000001f, " .0000001"},
      {0.00000015f, " 1.5E-07"},
      {1.0f / 30, " 3.333334E-02"},
      {0.0125f, " .0125"},
      {-0.00000001f, "-1E-08"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value), c.text) << c.value;
  EXPECT_EQ(FormatNumberBare(12), "12");
  EXPECT_EQ(FormatNumberBare(-60), "-60");
}

TEST(Text, WhatIsNoNumberStillHasAForm) {
  EXPECT_EQ(FormatNumber(std::numeric_limits<float>::quiet_NaN()), " NaN");
  // NaN shows no sign, while infinity keeps its own.
  EXPECT_EQ(FormatNumber(-std::numeric_limits<float>::quiet_NaN()), " NaN");
  EXPECT_EQ(FormatNumber(std::numeric_limits<float>::infinity()), " Inf");
  EXPECT_EQ(FormatNumberBare(-std::numeric_limits<float>::infinity()), "-Inf");
  EXPECT_EQ(FormatNumber(std::numeric_limits<float>::max()), " 3.402823E+38");
  EXPECT_EQ(FormatNumber(std::numeric_limits<float>::denorm_min()), " 1E-45");
}

TEST(Text, NumberReader) {
  struct Case {
    const char* text;
    float value;
  } cases[] = {
      {"06-01-1989", 6},
      {"  -5", -5},
      {"12.9", 12.9f},
      {"1e3", 1000},
      {".5", 0.5},
      {"+7x", 7},
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {"1-", 1},
      {"-8", -8},
      {"5 dollars", 5},
      {"1e", 1},
      {"2E+2", 200},
      {"1e400", 0},
      // Read as a 32-bit real: the nearest one, the largest beyond its range.
      {"9.99999999", 10},
      {"1.99999999", 2},
      {"1e-46", 0},
      {"1e39", std::numeric_limits<float>::infinity()},
      {"-1e39", -std::numeric_limits<float>::infinity()},
  };
  // Equality is exact: 12.9 kept as a double would not match 12.9f.
  for (const auto& c : cases) EXPECT_EQ(ReadNumber(c.text), c.value) << c.text;
}

TEST(Text, RoundingHalvesToEven) {
  struct Case {
    double in, out;
  } cases[] = {{0.5, 0},   {1.5, 2},  {2.5, 2},       {-0.5, 0},
               {-1.5, -2}, {1.49, 1}, {89.0 / 60, 1}, {1.5000001, 2}};
  // Negative zero equals 0, so either sign passes for -0.5.
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
  EXPECT_EQ(RoundDown(12.9), 12);
  // Rounding goes towards minus infinity; a cast to int would give 0.
  EXPECT_EQ(RoundDown(-0.5), -1);
}

TEST(Text, FitField) {
  EXPECT_EQ(FitField("AB", 4), "AB  ");
  // Text over the width loses its end: 17 letters become 15.
  EXPECT_EQ(FitField("ABCDEFGHIJKLMNOPQ", 15), "ABCDEFGHIJKLMNO");
}

}  // namespace
}  // namespace zendaro
