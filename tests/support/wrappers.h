#pragma once
// Forwarding bases for test doubles: each passes every call of its platform interface to a
// wrapped instance, so a double overrides only what it changes. (A Waiter has one call: its
// doubles need no base.) The wrapped instance must
// remain live while the wrapper is (a FileWrapper owns its file).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "env/clock.h"
#include "env/files.h"

namespace zendaro::test {

class FileWrapper : public File {
 public:
  explicit FileWrapper(std::unique_ptr<File> inner) : inner_(std::move(inner)) {}
  std::string ReadAt(uint64_t offset, size_t size) override { return inner_->ReadAt(offset, size); }
  void WriteAt(uint64_t offset, std::string_view data) override { inner_->WriteAt(offset, data); }
  void Append(std::string_view data) override { inner_->Append(data); }
  uint64_t Length() override { return inner_->Length(); }
  bool TryLock(uint64_t offset, uint64_t length) override {
    return inner_->TryLock(offset, length);
  }
  void Unlock(uint64_t offset, uint64_t length) override { inner_->Unlock(offset, length); }
  void Sync() override { inner_->Sync(); }
  bool Linked() override { return inner_->Linked(); }

 private:
  std::unique_ptr<File> inner_;
};

class FilesWrapper : public Files {
 public:
  explicit FilesWrapper(Files& inner) : inner_(inner) {}
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override {
    return inner_.Open(path, mode);
  }
  std::optional<std::vector<std::string>> ListDirectory(const std::string& directory) override {
    return inner_.ListDirectory(directory);
  }
  void ReplaceWhole(const std::string& path, std::string_view contents) override {
    inner_.ReplaceWhole(path, contents);
  }
  void Rename(const std::string& from, const std::string& to) override { inner_.Rename(from, to); }
  void Remove(const std::string& path) override { inner_.Remove(path); }
  void SyncDirectory(const std::string& directory) override { inner_.SyncDirectory(directory); }
  std::optional<double> SecondsSinceWritten(const std::string& path) override {
    return inner_.SecondsSinceWritten(path);
  }
  std::optional<std::string> WritableByOthers(const std::string& directory) override {
    return inner_.WritableByOthers(directory);
  }

 protected:
  Files& inner() { return inner_; }

 private:
  Files& inner_;
};

class ClockWrapper : public Clock {
 public:
  explicit ClockWrapper(Clock& inner) : inner_(inner) {}
  TimeOfDay Now() override { return inner_.Now(); }
  void Pause(double seconds) override { inner_.Pause(seconds); }

 private:
  Clock& inner_;
};

}  // namespace zendaro::test
