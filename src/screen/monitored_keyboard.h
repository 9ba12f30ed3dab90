#pragma once
// The SysOp's keys from the door's own terminal and from an attached monitor as one keyboard,
// so that the key traps and the waits treat a monitor's key exactly as a local one. The
// monitor's socket is watched by the waits through the server (a WaitSource), not here.
#include <string>

#include "env/keyboard.h"

namespace zendaro {

// The keys an attached monitor sends, and its bell (the monitor server).
class MonitorKeys {
 public:
  virtual ~MonitorKeys() = default;
  // The next key the monitor sent, or "" when none is waiting. Never blocks.
  virtual std::string TakeKey() = 0;
  // Rings the monitor's bell, when one is attached.
  virtual void Beep() = 0;
};

class MonitoredKeyboard : public Keyboard {
 public:
  // Both must remain live while this keyboard is.
  MonitoredKeyboard(Keyboard& local, MonitorKeys& monitor) : local_(local), monitor_(monitor) {}

  std::string ReadKey() override {
    std::string key = local_.ReadKey();
    return key.empty() ? monitor_.TakeKey() : key;
  }
  int PollFd() const override { return local_.PollFd(); }
  void Beep() override {
    local_.Beep();
    monitor_.Beep();
  }

 private:
  Keyboard& local_;
  MonitorKeys& monitor_;
};

}  // namespace zendaro
