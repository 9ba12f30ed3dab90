/*
 * Pins down how key traps sort keys by mode and overlay: a live key runs the handler bound to it,
 * and another key comes back from NextKey as ordinary input. The first test turns the live set
 * into text with LiveList and compares it with a table. The others press keys on the fake
 * keyboard, then call NextKey or Service, since nothing is handled until one of them is called.
 */
#include "screen/key_traps.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fakes.h"

namespace zendaro::test {
namespace {

// The live keys as the SysOp's guide lists them: "F1-F8" for a run, "Alt-!" for Alt-1.
std::string LiveList(const KeyTraps& traps) {
  std::string out;
  // -1 means no run is open, which lets close be called at every dead key and do nothing when
  // there is no run to end.
  int runStart = -1;
  auto name = [](int k) { return "F" + std::to_string(k + 1); };
  auto close = [&](int last) {
    if (runStart < 0) return;
    if (!out.empty()) out += " ";
    out += name(runStart);
    if (last > runStart) out += "-" + name(last);
    runStart = -1;
  };
  for (int k = 0; k <= static_cast<int>(TrapKey::kF10); ++k) {
    if (traps.Enabled(static_cast<TrapKey>(k))) {
      if (runStart < 0) runStart = k;
    } else {
      close(k - 1);
    }
  }
  // A run reaching F10 meets no dead key after it, so it is ended here; without this "F1-F10"
  // would come out empty.
  close(static_cast<int>(TrapKey::kF10));
  if (traps.Enabled(TrapKey::kAlt1)) out += out.empty() ? "Alt-!" : " Alt-!";
  return out;
}

TEST(KeyModes, EachModeAndOverlayLeavesItsKeysLive) {
  struct Case {
    KeyMode mode;
    Overlay overlay;
    const char* live;
  } cases[] = {
      {KeyMode::kOff, Overlay::kNone, ""},
      {KeyMode::kOff, Overlay::kKeyHelp, ""},
      {KeyMode::kStartUp, Overlay::kNone, "F1-F8"},
      {KeyMode::kStartUp, Overlay::kKeyHelp, "F1-F2 F4-F8 Alt-!"},
      {KeyMode::kVisit, Overlay::kNone, "F1-F9"},
      {KeyMode::kVisit, Overlay::kUserStats, "F1-F7 F9 Alt-!"},
      {KeyMode::kChatOffered, Overlay::kNone, "F1-F10"},
      {KeyMode::kChatOffered, Overlay::kKeyHelp, "F1-F2 F4-F10 Alt-!"},
      {KeyMode::kChat, Overlay::kNone, "F1-F9"},
      {KeyMode::kChat, Overlay::kUserStats, "F1-F7 F9 Alt-!"},
      {KeyMode::kFailure, Overlay::kNone, ""},
      {KeyMode::kFailure, Overlay::kKeyHelp, ""},
  };
  // Each case gets its own traps, because a mode set after kFailure would not take and the cases
  // would depend on their order.
  for (const Case& c : cases) {
    FakeKeyboard keyboard;
    KeyTraps traps(keyboard);
    traps.SetMode(c.mode);
    traps.SetOverlay(c.overlay);
    EXPECT_EQ(LiveList(traps), c.live)
        << "mode " << static_cast<int>(c.mode) << ", overlay " << static_cast<int>(c.overlay);
  }
}

TEST(KeyModes, ALiveKeyRunsItsHandlerAndAnyOtherIsKeptAsTheKeyItIs) {
  FakeKeyboard keyboard;
  KeyTraps traps(keyboard);
  int f9 = 0, f10 = 0;
  traps.Bind(TrapKey::kF9, [&] { ++f9; });
  traps.Bind(TrapKey::kF10, [&] { ++f10; });
  traps.SetMode(KeyMode::kStartUp);
  keyboard.Press(ExtendedKey(kScanF9));  // F9 is not live before the line is set up
  keyboard.Press("a");
  EXPECT_EQ(traps.NextKey(), ExtendedKey(kScanF9));
  EXPECT_EQ(traps.NextKey(), "a");
  traps.SetMode(KeyMode::kChatOffered);
  // One NextKey call must work through both live keys, running each handler once, before it
  // reports that no ordinary key is left.
  keyboard.Press(ExtendedKey(kScanF10));
  keyboard.Press(ExtendedKey(kScanF9));
  EXPECT_EQ(traps.NextKey(), "");
  EXPECT_EQ(f9, 1);
  EXPECT_EQ(f10, 1);
}

TEST(KeyModes, TheFailureModeIsNeverLeft) {
  FakeKeyboard keyboard;
  KeyTraps traps(keyboard);
  int added = 0;
  traps.Bind(TrapKey::kF1, [&] { ++added; });
  traps.SetMode(KeyMode::kVisit);
  traps.SetMode(KeyMode::kFailure);
  traps.SetMode(KeyMode::kChatOffered);  // a wait under the report offers nothing
  traps.SetOverlay(Overlay::kNone);
  EXPECT_EQ(traps.Mode(), KeyMode::kFailure);
  // F1 was live in the visit mode, so getting it back as a plain key with its handler not run
  // shows that kChatOffered did not revive it.
  keyboard.Press(ExtendedKey(kScanF1));
  EXPECT_EQ(traps.NextKey(), ExtendedKey(kScanF1));
  EXPECT_EQ(added, 0);
}

TEST(KeyModes, AHandlerIsNotReenteredByItsOwnKey) {
  FakeKeyboard keyboard;
  KeyTraps traps(keyboard);
  int runs = 0;
  traps.Bind(TrapKey::kF1, [&] {
    ++runs;
    keyboard.Press(ExtendedKey(kScanF1));
    traps.Service();  // a safe point inside the handler
  });
  traps.SetMode(KeyMode::kVisit);
  keyboard.Press(ExtendedKey(kScanF1));
  traps.Service();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(traps.NextKey(), "");  // the second F1 came while the first ran: dropped
}

}  // namespace
}  // namespace zendaro::test
