#include "wire/telnet_line.h"

namespace zendaro {

using namespace telnet;

namespace {

bool WeAgreeToPerform(unsigned char option) {
  return option == kEcho || option == kSuppressGoAhead || option == kBinary;
}

// The caller echoing as well would show every key twice.
bool WeAgreeTheyPerform(unsigned char option) {
  return option == kSuppressGoAhead || option == kBinary;
}

void Put(std::string& out, unsigned char verb, unsigned char option) {
  out.push_back(static_cast<char>(kIac));
  out.push_back(static_cast<char>(verb));
  out.push_back(static_cast<char>(option));
}

}  // namespace

std::string TelnetFilter::Offer() {
  std::string out;
  for (unsigned char option : {kEcho, kSuppressGoAhead}) {
    us_.state[option] = Opt::kAsked;
    Put(out, kWill, option);
  }
  return out;
}

void TelnetFilter::Negotiate(unsigned char verb, unsigned char option, std::string& replies) {
  const bool aboutUs = verb == kDo || verb == kDont;
  const bool enable = verb == kDo || verb == kWill;
  Side& side = aboutUs ? us_ : them_;
  Opt& state = side.state[option];
  const unsigned char yes = aboutUs ? kWill : kDo;
  const unsigned char no = aboutUs ? kWont : kDont;
  if (enable) {
    if (state == Opt::kYes) return;  // in force already: no answer
    if (state == Opt::kAsked) {      // the answer to our own request
      state = Opt::kYes;
      return;
    }
    if (aboutUs ? WeAgreeToPerform(option) : WeAgreeTheyPerform(option)) {
      state = Opt::kYes;
      Put(replies, yes, option);
    } else if (!side.refused[option]) {
      // Refused once; a client that keeps asking is not answered again.
      side.refused[option] = true;
      Put(replies, no, option);
    }
    return;
  }
  // A disable is always honoured; it is answered only when the option was on.
  if (state == Opt::kYes) Put(replies, no, option);
  state = Opt::kNo;
}

void TelnetFilter::Data(unsigned char byte, std::string& data) {
  if (afterCr_) {
    afterCr_ = false;
    if (byte == 0 || byte == '\n') return;  // the second half of an Enter
  }
  if (byte == '\r') {
    afterCr_ = true;
  } else if (byte == '\n') {
    byte = '\r';  // Unix clients send LF for Enter
  }
  data.push_back(static_cast<char>(byte));
}

void TelnetFilter::Command(unsigned char byte, std::string& data) {
  switch (byte) {
    case kIac:
      Data(kIac, data);
      parse_ = Parse::kData;
      break;
    case kWill:
    case kWont:
    case kDo:
    case kDont:
      verb_ = byte;
      parse_ = Parse::kOption;
      break;
    case kSb:
      parse_ = Parse::kSub;
      break;
    default:  // NOP, go-ahead, are-you-there, a stray SE ...: nothing the door acts on
      parse_ = Parse::kData;
      break;
  }
}

void TelnetFilter::Receive(std::string_view bytes, std::string& data, std::string& replies) {
  for (char c : bytes) {
    unsigned char b = static_cast<unsigned char>(c);
    switch (parse_) {
      case Parse::kData:
        if (b == kIac) {
          parse_ = Parse::kIac;
        } else {
          Data(b, data);
        }
        break;
      case Parse::kIac:
        Command(b, data);
        break;
      case Parse::kOption:
        Negotiate(verb_, b, replies);
        parse_ = Parse::kData;
        break;
      case Parse::kSub:  // the payload (window size, terminal type ...) is not needed
        if (b == kIac) parse_ = Parse::kSubIac;
        break;
      case Parse::kSubIac:
        if (b == kSe) {
          parse_ = Parse::kData;
        } else if (b == kIac) {
          parse_ = Parse::kSub;  // a 255 inside the payload
        } else {
          // A subnegotiation left open by the client: it ends here, and this is the next
          // command, so that no typing is swallowed after it.
          Command(b, data);
        }
        break;
    }
  }
}

std::string TelnetFilter::Escape(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 8);
  for (char c : bytes) {
    out.push_back(c);
    if (static_cast<unsigned char>(c) == kIac) out.push_back(c);
  }
  return out;
}

TelnetLine::TelnetLine(std::unique_ptr<Line> inner) : FilteringLine(std::move(inner)) {
  SendRaw(filter_.Offer());
}

std::string_view TelnetLine::Outgoing(const char& byte) const {
  static constexpr char kDoubled[] = {static_cast<char>(kIac), static_cast<char>(kIac)};
  if (static_cast<unsigned char>(byte) == kIac) return {kDoubled, 2};
  return {&byte, 1};
}

void TelnetLine::Incoming(std::string_view raw, std::string& data, std::string& replies) {
  filter_.Receive(raw, data, replies);
}

}  // namespace zendaro
