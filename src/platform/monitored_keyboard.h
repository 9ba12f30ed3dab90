#pragma once
// The SysOp's keys from the door's own terminal and from an attached monitor as one keyboard,
// so that the key traps and the waits treat a monitor's key exactly as a local one. The
// monitor's socket is watched by the waits through the server (a WaitSource), not here.
#include <string>

#include "platform/keyboard.h"
#include "platform/monitor_server.h"

namespace zendaro {

class MonitoredKeyboard : public Keyboard {
 public:
  // Both must outlive this keyboard.
  // Both must remain live while this keyboard is.
  MonitoredKeyboard(Keyboard& local, MonitorServer& monitor) : local_(local), monitor_(monitor) {}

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
  MonitorServer& monitor_;
};

}  // namespace zendaro
