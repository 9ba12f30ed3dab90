// The older hosts' drop files, DORINFOn.DEF and CHAIN.TXT, line by line.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "formats/chain_txt.h"
#include "formats/dorinfo_def.h"
#include "formats/drop_file_kind.h"
#include "support/host_drop_file_text.h"

namespace zendaro {
namespace {

using test::HostFileText;

// `count` lines, those given by number (1-based) up to `count`, every other one `filler`.
std::string Lines(size_t count, const std::map<int, std::string>& given,
                  const std::string& filler = "", const std::string& end = "\r\n") {
  // Starts with every line set to the filler, so a line that no entry names still takes its place
  // and the numbered ones keep their positions.
  std::vector<std::string> all(count, filler);
  for (const auto& [number, text] : given)
    if (static_cast<size_t>(number) <= count) all[number - 1] = text;
  return HostFileText(all, end);
}

// Every field of a decoded file, so that a row of a table states all of it.
auto Fields(const DorInfoDef& d) {
  // Both sides of a comparison go through this function, so a field added to the struct but not
  // listed here would go unchecked.
  return std::make_tuple(d.bbsName, d.port, d.speed, d.sevenBits, d.firstName, d.lastName,
                         d.graphics, d.securityLevel, d.minutesLeft);
}

auto Fields(const ChainTxt& d) {
  return std::make_tuple(d.recordNumber, d.alias, d.realName, d.securityLevel, d.ansi, d.remote,
                         d.secondsLeft, d.speed, d.comPort, d.bbsName, d.node);
}

TEST(DorInfoDef, TheLinesTheDoorReads) {
  struct Case {
    const char* name;
    std::string text;
    DorInfoDef decoded;  // BBS, port, speed, seven bits, names, graphics, security, minutes
  } cases[] = {
      {"a remote ANSI caller",
       HostFileText({"Harbour BBS", "SAM", "SYSOP", "COM1", "38400 BAUD,N,8,1", "0", "ANN", "LEE",
                     "Dock Town", "1", "30", "42", "-1"}),
       {"Harbour BBS", "COM1", "38400", false, "ANN", "LEE", 1, 30, 42}},
      {"LF ends, seven bits, plain",
       HostFileText({"B", "S", "O", "COM2", "2400 BAUD,E,7,1", "0", "Bo", "", "", "0", "10", "5"},
                    "\n"),
       {"B", "COM2", "2400", true, "Bo", "", 0, 10, 5}},
      {"local, cut after the names",
       HostFileText({"B", "S", "O", "COM0", "0 BAUD,N,8,1", "0", "ANN", "LEE"}),
       {"B", "COM0", "0", false, "ANN", "LEE", 0, 0, 0}},
      {"avatar counts as ANSI, blanks around",
       HostFileText({"B", "S", "O", " COM1 ", " 9600 BAUD , N , 8 , 1", "0", " Ann ", " Lee ", "",
                     " 2", "x", " 15 "}),
       {"B", "COM1", "9600", false, "Ann", "Lee", 2, 0, 15}},
      {"empty", "", {"", "", "", false, "", "", 0, 0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Fields(DecodeDorInfoDef(c.text)), Fields(c.decoded)) << c.name;
}

TEST(DorInfoDef, TheNodeFromTheName) {
  struct Case {
    const char* path;
    // An optional keeps two results apart: 0 is a DORINFO name without a number, `nullopt` a name
    // of another form.
    std::optional<int> node;
    // The whole file name has to match, in upper or lower case and after a directory or none. In
    // these rows a name that matches neither form, such as `DORINFO1.DEFX`, falls to the PCBoard
    // kind.
    DropFileKind kind;
  } cases[] = {
      {"DORINFO1.DEF", 1, DropFileKind::kDorInfo},
      {"node3/dorinfo3.def", 3, DropFileKind::kDorInfo},
      {"DorInfo12.Def", 12, DropFileKind::kDorInfo},
      {"DORINFO.DEF", 0, DropFileKind::kDorInfo},
      {"DORINFOA.DEF", std::nullopt, DropFileKind::kPcBoard},
      {"DORINFO1.DEFX", std::nullopt, DropFileKind::kPcBoard},
      {"XDORINFO1.DEF", std::nullopt, DropFileKind::kPcBoard},
      {"dorinfo1.def/", std::nullopt, DropFileKind::kPcBoard},
      {"CHAIN.TXT", std::nullopt, DropFileKind::kChainTxt},
      {"wwiv/chain.txt", std::nullopt, DropFileKind::kChainTxt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DorInfoNodeFromName(c.path), c.node) << c.path;
    EXPECT_EQ(DropFileKindForName(c.path), c.kind) << c.path;
  }
}

TEST(ChainTxt, TheLinesTheDoorReads) {
  const std::map<int, std::string> ann = {
      {1, "17"},       {2, "annie"},  {3, "Ann Lee"}, {11, "30"},      {14, "1"}, {15, "1"},
      {16, "1799.50"}, {20, "38400"}, {21, "1"},      {22, "Harbour"}, {32, "4"},
  };
  // Record, alias, real name, security, ANSI, remote, seconds, speed, port, BBS, node; every
  // value here is one the file's lines give exactly.
  struct Case {
    const char* name;
    std::string text;
    // A record number that is missing or unreadable is `nullopt`, while the other numbers fall
    // back to 0. The flags are true for "1" only: "yes" and "2" both give false, and seconds
    // written as "1e9" count as 0.
    ChainTxt decoded;
  } cases[] = {
      {"a remote ANSI caller",
       Lines(32, ann),
       {17, "annie", "Ann Lee", 30, true, true, 1799.5, "38400", 1, "Harbour", 4}},
      {"LF ends",
       Lines(32, ann, "", "\n"),
       {17, "annie", "Ann Lee", 30, true, true, 1799.5, "38400", 1, "Harbour", 4}},
      {"local, plain, whole seconds",
       Lines(32, {{2, "SYSOP"}, {14, "0"}, {15, "0"}, {16, "600"}, {20, "0"}, {21, "0"}}),
       {std::nullopt, "SYSOP", "", 0, false, false, 600, "0", 0, "", 0}},
      {"cut before the node",
       Lines(21, ann),
       {17, "annie", "Ann Lee", 30, true, true, 1799.5, "38400", 1, "", 0}},
      {"numbers that are none",
       Lines(32, {{1, "x"}, {14, "yes"}, {15, "2"}, {16, "1e9"}, {21, "one"}, {32, "-"}}),
       {std::nullopt, "", "", 0, false, false, 0, "", 0, "", 0}},
      {"empty", "", {std::nullopt, "", "", 0, false, false, 0, "", 0, "", 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Fields(DecodeChainTxt(c.text)), Fields(c.decoded)) << c.name;
}

}  // namespace
}  // namespace zendaro
