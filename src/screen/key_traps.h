#pragma once
// The SysOp's trapped keys: F1..F10 and Alt-1 ("Alt-!"), each with a handler. Which of them
// are live is not set key by key: the visit is in one key mode at a time, and the status rows
// show one overlay at a time; the tables below say what each leaves live. There are no
// interrupts here: Service() is called at the door's safe points (every console operation,
// every pass of every wait); it reads the keyboard, runs the handlers of the live trapped keys
// and keeps every other key for NextKey().
#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <iterator>
#include <string>

namespace zendaro {

class Keyboard;

enum class TrapKey { kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kAlt1, kCount };

// The visit's key modes, in the order a visit passes through them (kFailure from any).
enum class KeyMode {
  kOff,          // nothing live: before start-up has bound the keys
  kStartUp,      // F1..F8, until the caller's line is set up
  kVisit,        // F1..F9
  kChatOffered,  // F1..F10: a remote reply has been awaited; F10 stays live after the wait
  kChat,         // F1..F9: a chat is running, or ran since the last remote reply wait
  kFailure,      // nothing: a failure is being handled or reported; never left
  kCount
};

// What rows 24 and 25 show. An overlay takes its own key away and gives Alt-! to take it down;
// the other overlay's key stays live and replaces it.
enum class Overlay { kNone, kKeyHelp, kUserStats, kCount };

// A set of trapped keys, one bit each.
using TrapKeySet = unsigned;
constexpr TrapKeySet KeyBit(TrapKey key) {
  return 1u << static_cast<int>(key);
}
// F1 up to and including `last`.
constexpr TrapKeySet FunctionKeysUpTo(TrapKey last) {
  return (KeyBit(last) << 1) - 1;
}

struct KeyModeRow {
  KeyMode mode;
  TrapKeySet live;
};
inline constexpr KeyModeRow kKeyModes[] = {
    {KeyMode::kOff, 0},
    {KeyMode::kStartUp, FunctionKeysUpTo(TrapKey::kF8)},
    {KeyMode::kVisit, FunctionKeysUpTo(TrapKey::kF9)},
    {KeyMode::kChatOffered, FunctionKeysUpTo(TrapKey::kF10)},
    {KeyMode::kChat, FunctionKeysUpTo(TrapKey::kF9)},
    {KeyMode::kFailure, 0},
};
constexpr bool KeyModesInOrder() {
  for (size_t i = 0; i < std::size(kKeyModes); ++i)
    if (kKeyModes[i].mode != static_cast<KeyMode>(i)) return false;
  return std::size(kKeyModes) == static_cast<size_t>(KeyMode::kCount);
}
static_assert(KeyModesInOrder(), "one row per mode, in the enum's order");

struct OverlayRow {
  Overlay overlay;
  TrapKeySet taken;  // live in the mode, not while the overlay stands
  TrapKeySet given;  // live while the overlay stands, in every mode that has keys
};
inline constexpr OverlayRow kOverlays[] = {
    {Overlay::kNone, KeyBit(TrapKey::kAlt1), 0},
    {Overlay::kKeyHelp, KeyBit(TrapKey::kF3), KeyBit(TrapKey::kAlt1)},
    {Overlay::kUserStats, KeyBit(TrapKey::kF8), KeyBit(TrapKey::kAlt1)},
};
constexpr bool OverlaysInOrder() {
  for (size_t i = 0; i < std::size(kOverlays); ++i)
    if (kOverlays[i].overlay != static_cast<Overlay>(i)) return false;
  return std::size(kOverlays) == static_cast<size_t>(Overlay::kCount);
}
static_assert(OverlaysInOrder(), "one row per overlay, in the enum's order");

// The keys live in `mode` under `overlay`.
constexpr TrapKeySet LiveKeys(KeyMode mode, Overlay overlay) {
  const TrapKeySet keys = kKeyModes[static_cast<int>(mode)].live;
  if (keys == 0) return 0;
  const OverlayRow& o = kOverlays[static_cast<int>(overlay)];
  return (keys & ~o.taken) | o.given;
}

class KeyTraps {
 public:
  // `keyboard` must remain live while the traps are.
  explicit KeyTraps(Keyboard& keyboard) : keyboard_(keyboard) {}

  void Bind(TrapKey key, std::function<void()> handler) { slot(key).handler = std::move(handler); }

  // The one way keys become live or not. Once in kFailure the traps stay there.
  void SetMode(KeyMode mode) {
    if (mode_ != KeyMode::kFailure) mode_ = mode;
  }
  KeyMode Mode() const { return mode_; }
  void SetOverlay(Overlay overlay) { overlay_ = overlay; }
  Overlay ShownOverlay() const { return overlay_; }
  // Whether `key` runs its handler now.
  bool Enabled(TrapKey key) const { return (LiveKeys(mode_, overlay_) & KeyBit(key)) != 0; }

  // Reads every waiting key: runs the handler of each live trapped key (never re-entering a
  // handler that is running), keeps the others in arrival order. A trapped key that is not
  // live is kept as the extended key it is.
  void Service();
  // Service(), then the oldest kept key, or "" when none.
  std::string NextKey();

  static bool ToTrapKey(const std::string& key, TrapKey* out);

 private:
  struct Slot {
    std::function<void()> handler;
    bool running = false;
  };
  Slot& slot(TrapKey key) { return slots_[static_cast<int>(key)]; }
  void Run(TrapKey key);

  Keyboard& keyboard_;
  std::array<Slot, static_cast<int>(TrapKey::kCount)> slots_;
  std::deque<std::string> kept_;
  KeyMode mode_ = KeyMode::kOff;
  Overlay overlay_ = Overlay::kNone;
};

}  // namespace zendaro
