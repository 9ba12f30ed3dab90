/*
 * Wraps an inner line, passing outgoing bytes through Outgoing and arriving ones through Incoming.
 * Pull fills data_ for the read methods, with readPos_ marking the next unread byte. Incoming's
 * replies go straight to the inner line.
 */
#include "platform/filtering_line.h"

namespace zendaro {

namespace {

// Beyond a burst the bytes wait in the inner line (and the kernel) until the door reads on.
constexpr size_t kMaxPending = 64 * 1024;

}  // namespace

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
  // Counts the caller's bytes whose wire form went whole: forms of 1, 2 and 1 bytes with 3 sent
  // give 2.
  size_t done = 0, at = 0;
  for (const char& c : bytes) {
    at += Outgoing(c).size();
    if (at > sent) break;
    ++done;
  }
  return done;
}

void FilteringLine::Pull() {
  // The limit is tested only before reading, so one pull may go past it.
  if (closed_ || data_.size() - readPos_ >= kMaxPending) return;
  std::string raw;
  for (size_t n = inner_->BytesWaiting(); n > 0; --n) {
    int b = inner_->ReadByte();
    if (b < 0) break;
    raw.push_back(static_cast<char>(b));
  }
  if (raw.empty()) return;
  if (readPos_ == data_.size()) {
    data_.clear();
    readPos_ = 0;
  }
  std::string replies;
  Incoming(raw, data_, replies);
  SendRaw(replies);
}

size_t FilteringLine::BytesWaiting() {
  Pull();
  return data_.size() - readPos_;
}

int FilteringLine::ReadByte() {
  if (readPos_ == data_.size()) Pull();
  if (readPos_ == data_.size()) return -1;
  return static_cast<unsigned char>(data_[readPos_++]);
}

void FilteringLine::Close() {
  // From here Pull and SendRaw return at once, so ReadByte gives -1.
  closed_ = true;
  data_.clear();
  readPos_ = 0;
  inner_->Close();
}

}  // namespace zendaro
