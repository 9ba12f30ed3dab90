#pragma once
// The SysOp's trapped keys: F1..F10 and Alt-1 ("Alt-!"), each enabled and disabled on its own,
// each with a handler. There are no interrupts here: Service() is called at the door's safe
// points (every console operation, every pass of every wait); it reads the keyboard, runs the
// handlers of enabled trapped keys and keeps every other key for NextKey().
#include <array>
#include <deque>
#include <functional>
#include <string>

#include "env/keyboard.h"

namespace zendaro {

enum class TrapKey { kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kAlt1, kCount };

class KeyTraps {
 public:
  // `keyboard` must remain live while the traps are.
  explicit KeyTraps(Keyboard& keyboard) : keyboard_(keyboard) {}

  void Bind(TrapKey key, std::function<void()> handler) { slot(key).handler = std::move(handler); }
  void Enable(TrapKey key) { slot(key).enabled = true; }
  void Disable(TrapKey key) { slot(key).enabled = false; }
  bool Enabled(TrapKey key) const { return slots_[static_cast<int>(key)].enabled; }
  // While suspended (a failure is being handled or reported) no handler runs; trapped keys
  // are dropped like disabled ones.
  void Suspend(bool suspended) { suspended_ = suspended; }
  bool Suspended() const { return suspended_; }

  // Reads every waiting key: runs the handler of each enabled trapped key (never re-entering
  // a handler that is running), keeps the others in arrival order. A disabled trapped key is
  // kept as the extended key it is.
  void Service();
  // Service(), then the oldest kept key, or "" when none.
  std::string NextKey();

  static bool ToTrapKey(const std::string& key, TrapKey* out);

 private:
  struct Slot {
    std::function<void()> handler;
    bool enabled = false;
    bool running = false;
  };
  Slot& slot(TrapKey key) { return slots_[static_cast<int>(key)]; }
  void Run(TrapKey key);

  Keyboard& keyboard_;
  std::array<Slot, static_cast<int>(TrapKey::kCount)> slots_;
  std::deque<std::string> kept_;
  bool suspended_ = false;
};

}  // namespace zendaro
