/*
 * Drains the keyboard in one loop: a live trapped key with a handler runs it at once, and the rest
 * queue up for NextKey(), first in, first out.
 */
#include "screen/key_traps.h"

#include "env/keyboard.h"

namespace zendaro {

bool KeyTraps::ToTrapKey(const std::string& key, TrapKey* out) {
  if (key.size() != 2 || key[0] != '\0') return false;
  unsigned char scan = static_cast<unsigned char>(key[1]);
  if (scan >= kScanF1 && scan <= kScanF10) {
    *out = static_cast<TrapKey>(scan - kScanF1);
    return true;
  }
  if (scan == kScanAlt1) {
    *out = TrapKey::kAlt1;
    return true;
  }
  return false;
}

void KeyTraps::Run(TrapKey key) {
  Slot& s = slot(key);
  if (!s.handler || s.running) return;
  s.running = true;
  // A destructor clears the flag so that a handler leaving by an exception does not leave its key
  // dead.
  struct Reset {
    Slot& s;
    ~Reset() { s.running = false; }
  } reset{s};
  s.handler();
}

void KeyTraps::Service() {
  for (;;) {
    std::string key = keyboard_.ReadKey();
    if (key.empty()) return;
    TrapKey trap;
    if (ToTrapKey(key, &trap) && Enabled(trap) && slot(trap).handler) {
      // A key whose handler is still running is dropped, not queued.
      if (!slot(trap).running) Run(trap);
      continue;
    }
    kept_.push_back(key);
  }
}

std::string KeyTraps::NextKey() {
  Service();
  if (kept_.empty()) return "";
  std::string k = kept_.front();
  kept_.pop_front();
  return k;
}

}  // namespace zendaro
