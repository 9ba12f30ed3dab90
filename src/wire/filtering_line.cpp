/*
 * Sends the door's output through Outgoing to the inner line, and pulls what has arrived there
 * through Incoming into a buffer that BytesWaiting and ReadByte serve.
 */
#include "wire/filtering_line.h"

namespace zendaro {

void FilteringLine::SendRaw(const std::string& bytes) {
  if (bytes.empty() || closed_) return;
  int ignored = 0;
  inner_->Write(bytes, &ignored);
}

size_t FilteringLine::Write(std::string_view bytes, int* error) {
  std::string wire;
  wire.reserve(bytes.size() + bytes.size() / 2);
  for (const char& c : bytes) wire += Outgoing(c);
  size_t sent = inner_->Write(wire, error);
  if (sent >= wire.size()) return bytes.size();
  // A short write is counted back into door bytes. With telnet, 'a', 255, 'b' makes four wire
  // bytes; if 2 were sent, they cover 'a' and half of the doubled 255, so 1 is returned.
  size_t done = 0, at = 0;
  for (const char& c : bytes) {
    at += Outgoing(c).size();
    if (at > sent) break;
    ++done;
  }
  return done;
}

void FilteringLine::Pull() {
  if (closed_ || data_.Room() == 0) return;
  std::string raw;
  for (size_t n = inner_->BytesWaiting(); n > 0; --n) {
    int b = inner_->ReadByte();
    if (b < 0) break;
    raw.push_back(static_cast<char>(b));
  }
  if (raw.empty()) return;
  std::string replies;
  Incoming(raw, data_.ForAppend(), replies);
  SendRaw(replies);
}

size_t FilteringLine::BytesWaiting() {
  Pull();
  return data_.Unread();
}

int FilteringLine::ReadByte() {
  if (data_.Unread() == 0) Pull();
  return data_.Take();
}

void FilteringLine::Close() {
  closed_ = true;
  data_.Clear();
  inner_->Close();
}

}  // namespace zendaro
