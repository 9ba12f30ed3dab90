#include "wire/key_sequences.h"

#include <gtest/gtest.h>

#include <string>

namespace zendaro::test {
namespace {

// What the door takes as keys from `bytes`, fed one at a time through one filter.
std::string Keys(KeySequenceFilter& filter, const std::string& bytes) {
  std::string keys;
  for (char c : bytes) {
    int key = filter.Take(static_cast<unsigned char>(c));
    if (key >= 0) keys.push_back(static_cast<char>(key));
  }
  return keys;
}

TEST(KeySequenceFilter, TerminalKeysAreTakenWholeAndNothingElseIs) {
  struct Case {
    std::string bytes, keys;
  } cases[] = {
      {"abc 123\r", "abc 123\r"},
      {"a\x1b[Ab", "ab"},                   // up arrow
      {"\x1b[3~\x1b[1~\x1b[4~", ""},        // Delete, Home, End
      {"\x1b[1;5C\x1b[15~\x1b[24;2~", ""},  // modified arrow, F5, shifted F12
      {"\x1bOP\x1bOS\x1bOA", ""},           // F1, F4, application-mode arrow
      {"\x1b[[A\x1b[[E", ""},               // console F1, F5
      {"\x1b[?1;2c", ""},                   // a terminal's answer to an identify request
      {"\x1bx", "x"},                       // a lone ESC: the next byte is typing
      {"\x1b\x1b[D", ""},                   // ESC twice, then an arrow
      {"\x1b", ""},                         // ESC alone at the end
      {"\x1b[12\r", "\r"},                  // Enter cuts a broken sequence short
      {"\x1b[\x7fz", "\x7fz"},              // so does an erase
      {"\x1bO\bz", "\bz"},
      {"\x1b[[\r", "\r"},
      {"\x1b[1\x1b[Bq", "q"},         // a new ESC starts over
      {"\x1b[\xc3\xa9", "\xc3\xa9"},  // bytes above 127 are not part of a sequence
      {"[A~O", "[A~O"},               // the same letters typed are typing
      // Parameters beyond any real key's are typing again.
      {"\x1b[" + std::string(16, '1') + "23", "23"},
  };
  for (const Case& c : cases) {
    KeySequenceFilter filter;
    EXPECT_EQ(Keys(filter, c.bytes), c.keys) << testing::PrintToString(c.bytes);
  }
}

TEST(KeySequenceFilter, StateCarriesFromByteToByteAcrossReads) {
  KeySequenceFilter filter;
  EXPECT_EQ(Keys(filter, "a\x1b"), "a");
  EXPECT_EQ(Keys(filter, "["), "");
  EXPECT_EQ(Keys(filter, "2"), "");
  EXPECT_EQ(Keys(filter, "~b"), "b");
  EXPECT_EQ(Keys(filter, "\x1bO"), "");
  EXPECT_EQ(Keys(filter, "Pc"), "c");
}

}  // namespace
}  // namespace zendaro::test
