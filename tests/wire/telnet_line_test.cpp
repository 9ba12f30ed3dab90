/*
 * Drives the telnet layer at two levels: a bare filter fed chunks of bytes, then the wrapper that
 * puts that protocol on a line. Filter cases go through one helper that makes the offer first,
 * since the right answer to a client's request depends on what was already offered. What comes out
 * is split into data for the door and replies for the client, and the tables check each against
 * literal command bytes. The wrapper tests run over a fake wire and look at the bytes sent, the
 * input left after protocol is removed, and the counts returned by writes.
 */
#include "wire/telnet_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fakes.h"
#include "support/line_fakes.h"

namespace zendaro::test {
namespace {

// Must stay above the constants below, which are built from it: globals in one file are
// initialised from top to bottom.
const std::string kIac = "\xff";
const std::string kWill = kIac + "\xfb", kWont = kIac + "\xfc", kDo = kIac + "\xfd",
                  kDont = kIac + "\xfe";
// Binary is option 0, so it needs the count-and-character constructor; from the literal "\0" the
// string would come out empty.
const std::string kEcho = "\x01", kSga = "\x03", kBinary = std::string(1, '\0'), kTtype = "\x18",
                  kNaws = "\x1f", kLinemode = "\x22";
const std::string kSb = kIac + "\xfa", kSe = kIac + "\xf0", kNop = kIac + "\xf1";

// Both strings grow across the chunks of one case, so a result does not show which read produced
// it.
struct Received {
  std::string data, replies;
};

// Feeds each chunk in turn to one filter that has made its offer, as reads from a socket.
Received Feed(const std::vector<std::string>& chunks) {
  TelnetFilter filter;
  // The returned offer is dropped, so replies holds only answers to the client. The call still
  // matters: without it, DO ECHO would not count as agreement to something offered.
  filter.Offer();
  Received r;
  for (const std::string& chunk : chunks) filter.Receive(chunk, r.data, r.replies);
  return r;
}

// A CR is passed on at once and a NUL or LF right after it is swallowed, even in a later read or
// behind a command. A bare LF becomes CR, so "d\n\n" gives "d\r\r".
TEST(TelnetFilter, TakesCommandsOffAndEnterAsCr) {
  struct Case {
    const char* what;
    std::vector<std::string> chunks;
    std::string data;
  } cases[] = {
      {"plain typing", {"abc 12"}, "abc 12"},
      {"IAC IAC is one 255",
       {"a" + kIac + kIac + "b"},
       "a\xff"
       "b"},
      {"CR NUL, CR LF, bare LF", {"a\r", std::string(1, '\0') + "b\r\nc\nd\n\n"}, "a\rb\rc\rd\r\r"},
      {"CR CR and CR then a key", {"\r\rx\rNUL"}, "\r\rx\rNUL"},
      {"a NUL on its own passes", {std::string("x\0y", 3)}, std::string("x\0y", 3)},
      {"keep-alives and are-you-there",
       {"a" + kNop + "b" + kIac + "\xf6" + kIac + "\xf9" + "c"},
       "abc"},
      {"window size with a 255 in it",
       {"a" + kSb + kNaws + std::string("\0\x50\xff\xff\0\x18", 6) + kSe + "b"},
       "ab"},
      {"terminal type", {kSb + kTtype + std::string("\0XTERM", 6) + kSe + "ok"}, "ok"},
      {"a command split across reads", {"a" + kIac, "\xfb", kNaws + "b"}, "ab"},
      {"a subnegotiation split across reads",
       {"a" + kSb, kNaws + "\x01", "\x02" + kIac, "\xf0z"},
       "az"},
      {"CR and LF in separate reads, a command between", {"x\r", kNop, "\ny"}, "x\ry"},
      {"an IAC IAC split across reads",
       {"1" + kIac, kIac + "2"},
       "1\xff"
       "2"},
      {"a stray SE", {"a" + kSe + "b"}, "ab"},
      {"a subnegotiation the client never closed ends at the next command",
       {kSb + kNaws + "12" + kNop + "typed"},
       "typed"},
  };
  for (const Case& c : cases) {
    Received r = Feed(c.chunks);
    EXPECT_EQ(r.data, c.data) << c.what;
  }
}

// An answer is due only when an option's state changes. After the offer, DONT SGA is a plain
// refusal and gets nothing, but a later DO SGA turns the option on again and gets WILL SGA.
TEST(TelnetFilter, AnswersEachOptionOnceAndOnlyOnAChange) {
  struct Case {
    const char* what;
    std::vector<std::string> chunks;
    std::string replies;
  } cases[] = {
      {"the client agrees to our offers", {kDo + kEcho + kDo + kSga}, ""},
      {"the client's own SGA is welcome", {kWill + kSga, kWill + kSga}, kDo + kSga},
      {"binary both ways",
       {kDo + kBinary + kWill + kBinary + kDo + kBinary},
       kWill + kBinary + kDo + kBinary},
      {"other options refused once each",
       {kWill + kNaws + kWill + kTtype + kDo + kLinemode, kWill + kNaws + kDo + kLinemode},
       kDont + kNaws + kDont + kTtype + kWont + kLinemode},
      {"the client must not echo as well", {kWill + kEcho + kWill + kEcho}, kDont + kEcho},
      {"switching echo off is honoured and answered once",
       {kDo + kEcho + kDont + kEcho + kDont + kEcho},
       kWont + kEcho},
      {"a refusal of our offer needs no answer", {kDont + kSga + kDo + kSga}, kWill + kSga},
      {"a WONT for an option that is off", {kWont + kNaws + kWont + kTtype}, ""},
      {"the client switching its SGA off",
       {kWill + kSga + kWont + kSga},
       kDo + kSga + kDont + kSga},
  };
  for (const Case& c : cases) {
    Received r = Feed(c.chunks);
    EXPECT_EQ(r.replies, c.replies) << c.what;
    // Negotiation must never leak into the door's input.
    EXPECT_EQ(r.data, "") << c.what;
  }
}

// Two filters wired to each other settle after one round whatever either asks: no loop.
TEST(TelnetFilter, TwoPeersSettle) {
  TelnetFilter door, client;
  // The last two requests are added by hand, so the client's filter has no record of making them
  // and must still take the refusals quietly.
  std::string toClient = door.Offer(), toDoor = client.Offer() + kWill + kNaws + kDo + kTtype;
  int rounds = 0;
  // The cap turns an endless exchange into a failed check instead of a hang.
  while ((!toClient.empty() || !toDoor.empty()) && rounds < 10) {
    std::string data, nextToDoor, nextToClient;
    client.Receive(toClient, data, nextToDoor);
    door.Receive(toDoor, data, nextToClient);
    EXPECT_EQ(data, "");
    toClient = nextToClient;
    toDoor = nextToDoor;
    ++rounds;
  }
  // Round one carries the offers and round two the answers, which must themselves draw no reply.
  EXPECT_LE(rounds, 2);
}

TEST(TelnetFilter, EscapeDoublesEvery255) {
  EXPECT_EQ(TelnetFilter::Escape("ab"), "ab");
  EXPECT_EQ(TelnetFilter::Escape("\xff"), "\xff\xff");
  // The literal is split because "b" is a hex digit and would be read as part of the escape.
  EXPECT_EQ(TelnetFilter::Escape("a\xff\xff"
                                 "b"),
            "a\xff\xff\xff\xff"
            "b");
}

// The wrapper over a line: the offer first, 255 doubled, only the caller's data counted.
TEST(TelnetLine, OverALine) {
  FakeLine wire;
  FakeLineOpener opener(wire);
  TelnetLine line(opener.Open({}));
  EXPECT_EQ(wire.output, kWill + kEcho + kWill + kSga);
  // Drops the offer so that the next check sees only what the write sent.
  wire.output.clear();

  EXPECT_EQ(line.Write("a\xff"
                       "b",
                       nullptr),
            3u);
  EXPECT_EQ(wire.output,
            "a\xff\xff"
            "b");
  wire.output.clear();

  wire.Type(kNop + kWill + kNaws + kSb + kNaws + "1234" + kSe);
  EXPECT_EQ(line.BytesWaiting(), 0u) << "protocol is no input";
  EXPECT_EQ(line.ReadByte(), -1);
  EXPECT_EQ(wire.output, kDont + kNaws);
  wire.Type("y\r");
  // The NUL completes the CR from the previous input, so two bytes are waiting, not three.
  wire.Type(std::string(1, '\0'));
  EXPECT_EQ(line.BytesWaiting(), 2u);
  EXPECT_EQ(line.ReadByte(), 'y');
  EXPECT_EQ(line.ReadByte(), '\r');
  EXPECT_EQ(line.ReadByte(), -1);

  wire.carrier = false;
  EXPECT_FALSE(line.CarrierPresent());
  line.Close();
  EXPECT_TRUE(wire.closed);
}

// A write cut short reports the door's bytes that went out whole, not the wire's.
TEST(TelnetLine, ShortWriteCountsTheDoorsBytes) {
  FakeLine wire;
  FaultyLine faulty(wire);
  FakeLineOpener opener(faulty);
  TelnetLine line(opener.Open({}));
  // The limit is set from the running total, so it counts from this write on. The wire form is
  // five bytes, "a", the doubled 255, "b" and "c"; three get out, which is two of the door's.
  faulty.failAfterBytes = int64_t(faulty.written) + 3;  // "a", IAC IAC
  faulty.failCount = 1;
  int error = 0;
  EXPECT_EQ(line.Write("a\xff"
                       "bc",
                       &error),
            2u);
  EXPECT_NE(error, 0);
  faulty.failAfterBytes = int64_t(faulty.written) + 2;  // "b" and half of the pair
  faulty.failCount = 1;
  // Two of three wire bytes get out, but a 255 counts only once both its halves are sent, so the
  // result is 1.
  EXPECT_EQ(line.Write("b\xff", &error), 1u);
}

}  // namespace
}  // namespace zendaro::test
