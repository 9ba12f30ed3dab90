#pragma once
// Telnet on the caller's line. Hosts that hand the door an inherited TCP socket hand over the
// raw telnet connection: the caller's client keeps sending commands (option replies, window
// size, terminal type, keep-alives) and ends lines with CR NUL, CR LF or a bare LF, and a 255
// byte of ours would be read as a command. TelnetLine takes all of that off the line, so the
// door above sees only what the caller typed, with Enter as CR, and sends its bytes as it
// always has.
//
// TelnetFilter is the protocol alone, without a descriptor: bytes in, the caller's data and
// the answers to send back out. It keeps its state between calls, so a command split across
// reads is taken whole.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "wire/filtering_line.h"

namespace zendaro {

namespace telnet {
constexpr unsigned char kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251;
constexpr unsigned char kSb = 250, kSe = 240, kNop = 241;
constexpr unsigned char kBinary = 0, kEcho = 1, kSuppressGoAhead = 3;
}  // namespace telnet

class TelnetFilter {
 public:
  // What the door offers at the start: that it echoes and suppresses go-ahead (a bare
  // client otherwise stays in line mode and echoes every key itself). Marks both as asked
  // for, so the client's agreement is not answered again. Call once, before Receive.
  std::string Offer();
  // Takes bytes from the caller: appends what the caller typed to `data` (IAC IAC as one
  // 255; CR NUL, CR LF and a LF on its own as CR) and the negotiation answers to `replies`.
  // Answers only when an option's state changes, so two peers can never loop: the door
  // agrees to echo, suppress go-ahead and binary, and refuses every other option once.
  void Receive(std::string_view bytes, std::string& data, std::string& replies);
  // The door's bytes as they go on the wire: every 255 doubled.
  static std::string Escape(std::string_view bytes);

 private:
  enum class Parse : uint8_t { kData, kIac, kOption, kSub, kSubIac };
  enum class Opt : uint8_t { kNo, kYes, kAsked };
  struct Side {
    Opt state[256] = {};
    bool refused[256] = {};
  };
  void Negotiate(unsigned char verb, unsigned char option, std::string& replies);
  void Command(unsigned char byte, std::string& data);
  void Data(unsigned char byte, std::string& data);

  Parse parse_ = Parse::kData;
  unsigned char verb_ = 0;
  bool afterCr_ = false;
  Side us_;    // options the door performs (WILL/WONT from us, DO/DONT from the caller)
  Side them_;  // options the caller performs (DO/DONT from us, WILL/WONT from the caller)
};

// A Line whose far end speaks telnet. Sends the offer when made. The commands are answered
// and dropped as they are read, so a client that sends nothing but keep-alives leaves the door
// as idle as silence would.
class TelnetLine : public FilteringLine {
 public:
  explicit TelnetLine(std::unique_ptr<Line> inner);

 protected:
  std::string_view Outgoing(const char& byte) const override;
  void Incoming(std::string_view raw, std::string& data, std::string& replies) override;

 private:
  TelnetFilter filter_;
};

}  // namespace zendaro
