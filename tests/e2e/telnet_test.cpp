// The built door with its caller on a loopback TCP connection, handed over as "fd:3" the way a
// BBS host hands over a telnet caller, against the same visit on a pseudo-terminal: the
// caller's client negotiates, ends lines as telnet clients do, sends commands in the middle of
// replies and split across sends, and the visit runs byte for byte as it does on the pty.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "support/colour_bytes.h"
#include "support/door_directory.h"
#include "support/door_wait.h"
#include "support/pty_door.h"
#include "support/sample_drop_file.h"

namespace zendaro::test {
namespace {

const std::string kIac = "\xff";
const std::string kWill = kIac + "\xfb", kWont = kIac + "\xfc", kDo = kIac + "\xfd",
                  kDont = kIac + "\xfe", kNop = kIac + "\xf1";
const std::string kEcho = "\x01", kSga = "\x03", kTtype = "\x18", kNaws = "\x1f";
const std::string kSb = kIac + "\xfa", kSe = kIac + "\xf0";
const std::string kEchoed = kMagenta;  // the colour of the caller's echoed keys

// What a common telnet client sends as soon as it is connected.
const std::string kClientHello = kDo + kEcho + kWill + kSga + kDo + kSga + kWill + kNaws + kSb +
                                 kNaws + std::string("\0\x50\0\x18", 4) + kSe + kWill + kTtype;

// The farewell greets by the part of the day and the log carries the date, so two visits
// compared byte for byte must see the same day and the same part of it. Every visit of this
// file runs in a time zone chosen once so that local time reads 06:00 when the tests start:
// hours away from noon and from midnight, whenever the tests run.
const std::string& MorningTimeZone() {
  static const std::string tz = [] {
    const long day = 24 * 3600;
    const long utc = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count() %
                                       day);
    long east = ((6 * 3600 - utc) % day + day) % day;  // local = UTC + east
    if (east > day / 2) east -= day;
    const long size = east < 0 ? -east : east;
    char text[48];
    // A POSIX zone counts hours west of UTC: its sign is the other way round.
    std::snprintf(text, sizeof text, "TZ=ZDT%c%02ld:%02ld:%02ld", east < 0 ? '+' : '-', size / 3600,
                  size / 60 % 60, size % 60);
    return std::string(text);
  }();
  return tz;
}

// One answer: the text that ends the door's question, then what the caller sends, piece by
// piece; a piece after the first is sent once the text before it (`waitFor`) has come back.
struct Piece {
  std::string waitFor, bytes;
};
struct Answer {
  std::string prompt;
  std::string reply;          // as typed on a terminal (with CR)
  std::vector<Piece> telnet;  // as a telnet client sends it
};

// A Score visit of a new player: the instructions, no past results, enrolment with a stop
// total of 7, The Dealer, no bet, quitting, the rankings.
std::vector<Answer> ScoreVisit() {
  return {
      {") to continue? ", "", {{"", std::string("\r\0", 2)}}},
      {") to continue? ", "", {{"", "\r\n"}}},
      {"=no? ", "y", {{"", "y" + kNop + "\n"}}},  // a Unix client's bare LF
      {") to continue? ", "", {{"", std::string("\r\0", 2)}}},
      {"=yes? ", "n", {{"", "n\r\n"}}},
      {"=yes? ", "", {{"", std::string("\r\0", 2)}}},
      // A command split across two sends: the second goes once the 7 has been echoed, so the
      // door has surely read the first half on its own.
      {"=9? ", "7", {{"", "7\xff"}, {kEchoed + "7", "\xf1\r\n"}}},
      {") to continue? ", "", {{"", "\r\n"}}},
      {"=0? ", "0", {{"", "0" + kSb + kTtype + std::string("\0XTERM", 6) + kSe + "\r\n"}}},
      {"=quit? ", "", {{"", std::string("\r\0", 2)}}},
      // The client asks again for what is settled: no answer may come.
      {"=no? ", "yes", {{"", kDo + kEcho + kWill + kNaws + "y" + kNop + "es\r\n"}}},
      {"=yes? ", "", {{"", "\r\n"}}},
      {") to continue? ", "", {{"", std::string("\r\0", 2)}}},
  };
}

struct Visit {
  int exitCode = PtyDoor::kTimedOut;
  std::string received;  // everything the caller's end got
  std::string players, log;
};

// Runs the visit with `ini` added to the settings, the drop file PCBOARD.SYS or (`door32`)
// DOOR32.SYS; over a socket the telnet pieces are sent (after `hello`), on the pty the typed
// replies.
Visit RunScoreVisit(PtyDoor::Mode mode, const std::string& ini, const std::string& hello,
                    const std::vector<Answer>& steps, bool door32 = false) {
  DoorDirectory dir;
  PtyDoor door(mode);
  std::string com1 = mode == PtyDoor::Mode::kDevice ? door.SlavePath()
                                                    : "fd:" + std::to_string(PtyDoor::kSocketFd);
  dir.Write("ZENDARO", "none\r\nno\r\nno\r\n");
  dir.Write("ZENDARO.INI",
            "BbsName = Zen\xff"
            "Board\r\nCOM1 = " +
                com1 + "\r\n" + ini);
  dir.Write("ZENDARO.INS", "\xc9\xcd\xcd\xbb\r\n\xba\xb0\xb1\xba\r\n\xc8\xcd\xcd\xbc\r\n");
  // DOOR32.SYS: comm type 2, the connection on descriptor 3, the same caller and time.
  const std::string dropFile = door32 ? "DOOR32.SYS" : "PCBOARD.SYS";
  dir.Write(dropFile, door32 ? "2\r\n3\r\n38400\r\nHost\r\n7\r\nJOHN SMITH\r\nJohn\r\n"
                               "100\r\n30\r\n1\r\n1\r\n"
                             : SampleDropFile().Minutes(30).bytes);
  Visit v;
  if (!door.Start(dir.path(), {dropFile}, {"PATH=/usr/bin:/bin", MorningTimeZone()})) return v;
  const bool telnet = mode == PtyDoor::Mode::kSocket;
  if (telnet) door.Send(hello);
  for (const Answer& step : steps) {
    if (!door.Expect(step.prompt, kWait)) {
      ADD_FAILURE() << "no " << testing::PrintToString(step.prompt) << " in "
                    << testing::PrintToString(door.Output());
      return v;
    }
    if (!telnet) {
      door.Send(step.reply + "\r");
      continue;
    }
    for (const Piece& piece : step.telnet) {
      if (!piece.waitFor.empty() && !door.Expect(piece.waitFor, kWait)) {
        ADD_FAILURE() << "no echo " << testing::PrintToString(piece.waitFor);
        return v;
      }
      door.Send(piece.bytes);
    }
  }
  v.exitCode = door.WaitExit(kWait);
  v.received = door.Output();
  v.players = dir.Read("ZENUSERS");
  // The entry's time of day is the only thing two visits may not share.
  v.log = std::regex_replace(dir.Read("ZENDARO.LOG"), std::regex("\\d\\d:\\d\\d:\\d\\d"), "T");
  return v;
}

// The caller's side of a telnet connection: the door's text, and its commands in order.
struct Telnet {
  std::string text;
  std::vector<std::string> commands;
};

Telnet FromTelnet(const std::string& wire) {
  Telnet t;
  for (size_t i = 0; i < wire.size(); ++i) {
    if (wire[i] != '\xff') {
      t.text.push_back(wire[i]);
    } else if (i + 1 < wire.size() && wire[i + 1] == '\xff') {
      t.text.push_back(wire[++i]);
    } else {
      t.commands.push_back(wire.substr(i, 3));
      i += 2;
    }
  }
  return t;
}

// UTF-8 back to code page 437, the ANSI clear back to the form feed: what a code-page-437
// terminal would have been sent. A character with no code-page-437 position shows as "?".
std::string FromUtf8(const std::string& text) {
  std::map<char32_t, char> positions;
  for (int b = 1; b < 256; ++b) positions[Cp437ToUnicode(static_cast<unsigned char>(b))] = char(b);
  for (char c : std::string("\a\b\t\n\r\x1b")) positions[static_cast<unsigned char>(c)] = c;
  std::string s = std::regex_replace(text, std::regex("\x1b\\[2J\x1b\\[H"), "\x0c");
  std::string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : 3;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : (b & 0x0F);
    for (size_t k = 1; k < n && i + k < s.size(); ++k) c = (c << 6) | (s[i + k] & 0x3F);
    if (b == 0x0c) {
      out.push_back('\x0c');
    } else {
      auto it = positions.find(c);
      out.push_back(it == positions.end() ? '?' : it->second);
    }
    i += n;
  }
  return out;
}

TEST(TelnetEndToEnd, AVisitOverTelnetRunsAsOnAPty) {
  Visit pty = RunScoreVisit(PtyDoor::Mode::kDevice, "", "", ScoreVisit());
  Visit tcp = RunScoreVisit(PtyDoor::Mode::kSocket, "", kClientHello, ScoreVisit());
  ASSERT_EQ(pty.exitCode, 0) << testing::PrintToString(pty.received);
  ASSERT_EQ(tcp.exitCode, 0) << testing::PrintToString(tcp.received);
  Telnet wire = FromTelnet(tcp.received);
  EXPECT_EQ(wire.text, pty.received);
  EXPECT_THAT(pty.received, testing::HasSubstr("Have a good morning, "));
  // The offer, then one answer for each option the client raised that needed one.
  std::vector<std::string> expected = {kWill + kEcho, kWill + kSga, kDo + kSga, kDont + kNaws,
                                       kDont + kTtype};
  EXPECT_EQ(wire.commands, expected);
  EXPECT_THAT(tcp.received, testing::HasSubstr("Zen\xff\xff"
                                               "Board"));
  EXPECT_THAT(pty.received, testing::HasSubstr("Zen\xff"
                                               "Board"));
  EXPECT_EQ(tcp.players, pty.players);
  EXPECT_EQ(tcp.players.size(), 36u);
  EXPECT_EQ(tcp.log, pty.log);
  EXPECT_THAT(tcp.log, testing::HasSubstr("JOHN Smith played The Dealer"));
}

// A host that writes DOOR32.SYS names the connection by its handle (comm type 2): telnet is
// found on it all the same, and the visit is the one a PCBOARD.SYS caller has on a pty.
TEST(TelnetEndToEnd, ADoor32SysTelnetHandle) {
  Visit pty = RunScoreVisit(PtyDoor::Mode::kDevice, "", "", ScoreVisit());
  Visit tcp =
      RunScoreVisit(PtyDoor::Mode::kSocket, "COM1 = stdio\r\n", kClientHello, ScoreVisit(), true);
  ASSERT_EQ(tcp.exitCode, 0) << testing::PrintToString(tcp.received);
  Telnet wire = FromTelnet(tcp.received);
  EXPECT_EQ(wire.text, pty.received);
  EXPECT_EQ(wire.commands.size(), 5u);
  EXPECT_EQ(tcp.players, pty.players);
  EXPECT_EQ(tcp.log, pty.log);
}

// With a UTF-8 caller, the same visit arrives as UTF-8 that reads back to exactly the bytes
// a code-page-437 terminal gets; an "é" and the terminal's arrow, Delete and F1 keys inside
// the replies change nothing.
TEST(TelnetEndToEnd, AUtf8CallerSeesTheVisitAsACodePage437TerminalDoes) {
  std::vector<Answer> steps = ScoreVisit();
  steps[4].telnet = {{"", "\x1b[Dn\x1b[3~\x1bOP\r\n"}};
  steps[6].telnet = {{"",
                      "\xc3\xa9"
                      "7\xc3"},
                     {kEchoed + "7", "\xa9\r\n"}};
  Visit pty = RunScoreVisit(PtyDoor::Mode::kDevice, "", "", ScoreVisit());
  Visit tcp =
      RunScoreVisit(PtyDoor::Mode::kSocket, "CallerCharset = utf8\r\n", kClientHello, steps);
  ASSERT_EQ(tcp.exitCode, 0) << testing::PrintToString(tcp.received);
  Telnet wire = FromTelnet(tcp.received);
  EXPECT_THAT(wire.text, testing::HasSubstr(" <──┘ "));
  EXPECT_THAT(wire.text, testing::HasSubstr("╔══╗\r\n\r"));
  EXPECT_THAT(wire.text, testing::HasSubstr("║░▒║"));
  EXPECT_THAT(wire.text, testing::HasSubstr("Zen\u00a0Board"));
  EXPECT_EQ(wire.text.find('\x0c'), std::string::npos) << "the screen is cleared the ANSI way";
  EXPECT_THAT(wire.text, testing::HasSubstr("\x1b[2J\x1b[H"));
  EXPECT_EQ(FromUtf8(wire.text), pty.received);
  EXPECT_EQ(tcp.players, pty.players);
  EXPECT_EQ(tcp.log, pty.log);
}

}  // namespace
}  // namespace zendaro::test
