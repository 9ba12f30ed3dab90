// One contract for the SysOp's keyboard, run against the terminal keyboard (in a child whose
// terminal is a pty the test types on) and the fake; then the terminal key decoder, table-
// driven, and the keyboard before the terminal is taken.
#include <curses.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "env/clock.h"
#include "os/system_clock.h"
#include "os/terminal_console.h"
#include "os/terminal_keyboard.h"
#include "screen/key_traps.h"
#include "screen/local_screen.h"
#include "support/fakes.h"
#include "support/terminal_child.h"

namespace zendaro {
namespace {

// A key the SysOp presses: what an xterm sends for it and what the door must get.
struct KeyPress {
  const char* name;
  std::string sent;
  std::string key;          // for `anySpecial`, one such key (what the fake is given)
  bool anySpecial = false;  // any extended key but the trapped ones will do
};

const std::vector<KeyPress>& Presses() {
  static const std::vector<KeyPress> presses = {
      {"a", "a", "a"},
      {"Z", "Z", "Z"},
      {"7", "7", "7"},
      {"space", " ", " "},
      {"tilde", "~", "~"},
      {"Enter", "\r", "\r"},
      {"Backspace", "\x7f", "\b"},
      {"F1", "\x1bOP", ExtendedKey(kScanF1)},
      {"F2", "\x1bOQ", ExtendedKey(kScanF2)},
      {"F3", "\x1bOR", ExtendedKey(kScanF3)},
      {"F4", "\x1bOS", ExtendedKey(kScanF4)},
      {"F5", "\x1b[15~", ExtendedKey(kScanF5)},
      {"F6", "\x1b[17~", ExtendedKey(kScanF6)},
      {"F7", "\x1b[18~", ExtendedKey(kScanF7)},
      {"F8", "\x1b[19~", ExtendedKey(kScanF8)},
      {"F9", "\x1b[20~", ExtendedKey(kScanF9)},
      {"F10", "\x1b[21~", ExtendedKey(kScanF10)},
      {"Alt-1",
       "\x1b"
       "1",
       ExtendedKey(kScanAlt1)},
      {"Up", "\x1b[A", ExtendedKey(72), true},
  };
  return presses;
}

::testing::AssertionResult Delivers(const KeyPress& press, const std::string& got) {
  auto shown = [](const std::string& key) {
    if (key.size() == 2 && key[0] == '\0')
      return "extended key " + std::to_string(static_cast<unsigned char>(key[1]));
    std::string s;
    for (unsigned char c : key)
      s += c >= 32 && c < 127 ? std::string(1, char(c)) : "\\" + std::to_string(c);
    return "\"" + s + "\"";
  };
  if (press.anySpecial) {
    TrapKey trap;
    if (got.size() == 2 && got[0] == '\0' && !KeyTraps::ToTrapKey(got, &trap))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << press.name << " gave " << shown(got) << ", not an extended key that is no trap";
  }
  if (got == press.key) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << press.name << " gave " << shown(got) << ", not " << shown(press.key);
}

enum class Polled { kNoDescriptor, kReadable, kQuiet, kNoAnswer };

struct ReadResult {
  std::string key;
  double seconds = 0;
  bool answered = true;
};

// A keyboard under test with the hands that press its keys.
class KeyboardRig {
 public:
  virtual ~KeyboardRig() = default;
  // Presses the keys one after the other, as fast as a terminal sends them.
  virtual void Press(const std::vector<const KeyPress*>& presses) = 0;
  // One ReadKey(), timed.
  virtual ReadResult ReadKey() = 0;
  // Polls the keyboard's PollFd() for up to `seconds`.
  virtual Polled Poll(double seconds) = 0;
  // Ends the rig: 0 when it ran and ended as it should.
  virtual int Finish() { return 0; }
  // Whether the keyboard has a descriptor to poll (PollFd() -1 is a keyboard without).
  virtual bool polled() const = 0;
};

Polled PollKeyboard(const Keyboard& keyboard, double seconds) {
  struct pollfd p = {keyboard.PollFd(), POLLIN, 0};
  if (p.fd < 0) return Polled::kNoDescriptor;
  return poll(&p, 1, static_cast<int>(seconds * 1000)) > 0 ? Polled::kReadable : Polled::kQuiet;
}

ReadResult TimedRead(Keyboard& keyboard) {
  ReadResult r;
  double start = MonotonicSeconds();
  r.key = keyboard.ReadKey();
  r.seconds = MonotonicSeconds() - start;
  return r;
}

class FakeRig : public KeyboardRig {
 public:
  // Pressing a key queues what the door gets for it.
  void Press(const std::vector<const KeyPress*>& presses) override {
    for (const KeyPress* p : presses) keyboard_.Press(p->key);
  }
  ReadResult ReadKey() override { return TimedRead(keyboard_); }
  Polled Poll(double seconds) override { return PollKeyboard(keyboard_, seconds); }
  bool polled() const override { return false; }

 private:
  test::FakeKeyboard keyboard_;
};

// The terminal keyboard runs in a child on a pty, started by the terminal view as the door
// does; the test types xterm's bytes on the master and asks the child, over a socket, to
// read or poll its keyboard.
class TerminalRig : public KeyboardRig {
 public:
  TerminalRig() {
    int slave = pty_.HoldSlave();
    struct winsize ws = {25, 80, 0, 0};
    if (slave >= 0) ioctl(slave, TIOCSWINSZ, &ws);
    int fds[2];
    if (!pty_.ok() || socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0) return;
    pid_ = test::StartOnTerminal(pty_, [&] {
      close(fds[0]);
      return Serve(fds[1]);
    });
    close(fds[1]);
    socket_ = fds[0];
    ready_ = Ask("?").has_value();
  }
  ~TerminalRig() override { Finish(); }

  void Press(const std::vector<const KeyPress*>& presses) override {
    std::string bytes;
    for (const KeyPress* p : presses) bytes += p->sent;
    pty_.WriteMaster(bytes);
  }
  ReadResult ReadKey() override {
    ReadResult r;
    std::optional<std::string> reply = Ask("k");
    if (!reply || reply->size() < sizeof r.seconds) {
      r.answered = false;
      return r;
    }
    std::memcpy(&r.seconds, reply->data(), sizeof r.seconds);
    r.key = reply->substr(sizeof r.seconds);
    return r;
  }
  Polled Poll(double seconds) override {
    std::string ask = "p";
    ask.append(reinterpret_cast<const char*>(&seconds), sizeof seconds);
    std::optional<std::string> reply = Ask(ask);
    if (!reply || reply->empty()) return Polled::kNoAnswer;
    return (*reply)[0] == 'n'   ? Polled::kNoDescriptor
           : (*reply)[0] == 'y' ? Polled::kReadable
                                : Polled::kQuiet;
  }
  bool polled() const override { return true; }
  int Finish() override {
    if (pid_ < 0) return finished_;
    if (socket_ >= 0) {
      send(socket_, "q", 1, MSG_NOSIGNAL);
      close(socket_);
      socket_ = -1;
    }
    int code = test::AwaitTerminalChild(pty_, pid_, &output_);
    pid_ = -1;
    finished_ = ready_ ? code : 97;
    return finished_;
  }

 private:
  // The child's side: keeps the keyboard and answers for it.
  static int Serve(int socket) {
    LocalScreen screen;
    TerminalKeyboard keyboard;
    TerminalConsole console(screen, &keyboard);
    if (!console.Start()) return 10;
    char ask[64];
    for (;;) {
      ssize_t n = recv(socket, ask, sizeof ask, 0);
      if (n <= 0 || ask[0] == 'q') return 0;
      std::string reply = "!";
      if (ask[0] == 'k') {
        ReadResult r = TimedRead(keyboard);
        reply.assign(reinterpret_cast<const char*>(&r.seconds), sizeof r.seconds);
        reply += r.key;
      } else if (ask[0] == 'p' && n == 1 + static_cast<ssize_t>(sizeof(double))) {
        double seconds;
        std::memcpy(&seconds, ask + 1, sizeof seconds);
        Polled p = PollKeyboard(keyboard, seconds);
        reply = p == Polled::kNoDescriptor ? "n" : p == Polled::kReadable ? "y" : "-";
      }
      if (send(socket, reply.data(), reply.size(), MSG_NOSIGNAL) < 0) return 11;
    }
  }

  // Sends `ask` and waits for the answer, taking in what the child paints meanwhile so it
  // never stalls on a full terminal. None when it does not answer within five seconds.
  std::optional<std::string> Ask(const std::string& ask) {
    if (socket_ < 0 || send(socket_, ask.data(), ask.size(), MSG_NOSIGNAL) < 0) return std::nullopt;
    double deadline = MonotonicSeconds() + 5.0;
    while (MonotonicSeconds() < deadline) {
      struct pollfd p[2] = {{socket_, POLLIN, 0}, {pty_.master(), POLLIN, 0}};
      if (poll(p, 2, 50) <= 0) continue;
      if (p[1].revents & POLLIN) output_ += pty_.ReadMaster(1 << 20, 0);
      if (p[0].revents & (POLLIN | POLLHUP)) {
        char buf[256];
        ssize_t n = recv(socket_, buf, sizeof buf, 0);
        if (n <= 0) return std::nullopt;
        return std::string(buf, static_cast<size_t>(n));
      }
    }
    return std::nullopt;
  }

  test::PtyPair pty_;
  pid_t pid_ = -1;
  int socket_ = -1;
  bool ready_ = false;
  int finished_ = 96;  // never started
  std::string output_;
};

struct KeyboardKind {
  const char* name;
  std::function<std::unique_ptr<KeyboardRig>()> make;
};

void PrintTo(const KeyboardKind& kind, std::ostream* os) {
  *os << kind.name;
}

class KeyboardContract : public ::testing::TestWithParam<KeyboardKind> {
 protected:
  void SetUp() override { rig_ = GetParam().make(); }
  void TearDown() override { EXPECT_EQ(rig_->Finish(), 0) << "the keyboard's side failed"; }

  // Nothing waits: ReadKey is "" at once and the descriptor does not poll readable.
  void ExpectNothingWaiting(const char* after) {
    Polled p = rig_->Poll(0);
    EXPECT_TRUE(p == (rig_->polled() ? Polled::kQuiet : Polled::kNoDescriptor))
        << "after " << after << ": " << static_cast<int>(p);
    ReadResult r = rig_->ReadKey();
    ASSERT_TRUE(r.answered) << "ReadKey blocked after " << after;
    EXPECT_EQ(r.key, "") << "after " << after;
    EXPECT_LT(r.seconds, 1.0) << "after " << after;
  }

  // A key was pressed: the descriptor polls readable (or there is none), ReadKey has it.
  void ExpectKey(const KeyPress& press) {
    Polled p = rig_->Poll(2.0);
    EXPECT_TRUE(p == (rig_->polled() ? Polled::kReadable : Polled::kNoDescriptor))
        << press.name << " waits but polled " << static_cast<int>(p);
    ReadResult r = rig_->ReadKey();
    ASSERT_TRUE(r.answered) << "ReadKey blocked on " << press.name;
    EXPECT_TRUE(Delivers(press, r.key));
    EXPECT_LT(r.seconds, 1.0) << press.name;
  }

  std::unique_ptr<KeyboardRig> rig_;
};

TEST_P(KeyboardContract, NothingWaitingIsAnEmptyKeyAtOnce) {
  ExpectNothingWaiting("the start");
  ExpectNothingWaiting("an empty read");
}

TEST_P(KeyboardContract, EachKeyAsItIsPressedAndNothingLeftOver) {
  for (const KeyPress& press : Presses()) {
    rig_->Press({&press});
    ExpectKey(press);
    ExpectNothingWaiting(press.name);
  }
}

TEST_P(KeyboardContract, KeysComeOutInTheOrderPressed) {
  // The table, then the table shuffled: every kind of key right after other kinds.
  const std::vector<KeyPress>& presses = Presses();
  std::vector<const KeyPress*> order;
  for (const KeyPress& press : presses) order.push_back(&press);
  for (size_t i = 0; i < presses.size(); ++i) order.push_back(&presses[i * 7 % presses.size()]);
  rig_->Press(order);
  for (const KeyPress* press : order) ExpectKey(*press);
  ExpectNothingWaiting("the last key");
}

INSTANTIATE_TEST_SUITE_P(
    Keyboards, KeyboardContract,
    ::testing::Values(KeyboardKind{"Terminal", [] { return std::make_unique<TerminalRig>(); }},
                      KeyboardKind{"Fake", [] { return std::make_unique<FakeRig>(); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct KeyCase {
  std::vector<int> codes;
  std::string key;
  size_t consumed;
};

TEST(TerminalKeyDecoderTest, Table) {
  const KeyCase cases[] = {
      {{KEY_F(1)}, ExtendedKey(kScanF1), 1},
      {{KEY_F(7)}, ExtendedKey(kScanF7), 1},
      {{KEY_F(10)}, ExtendedKey(kScanF10), 1},
      {{27, '1'}, ExtendedKey(kScanAlt1), 2},
      {{27, '!'}, ExtendedKey(kScanAlt1), 2},  // the same key with Shift, as terminals send it
      {{27, '2'}, ExtendedKey(121), 2},
      {{27, '0'}, ExtendedKey(129), 2},
      {{27, 'x'}, ExtendedKey(45), 2},
      {{27, 'X'}, ExtendedKey(45), 2},
      {{27, kNoFollowingKey}, "\x1b", 1},
      {{27}, "\x1b", 1},
      {{27, '['}, "\x1b", 1},  // not an Alt key: ESC alone, '[' comes next
      {{27, 27}, "\x1b", 1},
      {{27, KEY_F(1)}, "\x1b", 1},
      {{'\r'}, "\r", 1},
      {{'\n'}, "\r", 1},
      {{KEY_ENTER}, "\r", 1},
      {{KEY_BACKSPACE}, "\b", 1},
      {{127}, "\b", 1},
      {{8}, "\b", 1},
      {{KEY_UP}, ExtendedKey(72), 1},
      {{KEY_DOWN}, ExtendedKey(80), 1},
      {{KEY_LEFT}, ExtendedKey(75), 1},
      {{KEY_RIGHT}, ExtendedKey(77), 1},
      {{KEY_HOME}, ExtendedKey(71), 1},
      {{KEY_END}, ExtendedKey(79), 1},
      {{KEY_DC}, ExtendedKey(83), 1},
      {{KEY_F(11)}, ExtendedKey(133), 1},
      {{KEY_F(13)}, ExtendedKey(84), 1},  // Shift-F1
      {{'a'}, "a", 1},
      {{'1'}, "1", 1},
      {{' '}, " ", 1},
      {{'!'}, "!", 1},
      {{0}, std::string(1, '\0'), 1},
      {{0xE9}, "\xE9", 1},
      {{KEY_RESIZE}, "", 1},
      {{KEY_MOUSE}, "", 1},
  };
  for (const auto& c : cases) {
    DecodedKey k = DecodeTerminalKey(c.codes);
    EXPECT_EQ(k.key, c.key) << "first code " << c.codes[0];
    EXPECT_EQ(k.consumed, c.consumed) << "first code " << c.codes[0];
  }
}

TEST(TerminalKeyDecoderTest, FunctionKeysAndAltOneAreTheTrappedKeys) {
  for (int n = 1; n <= 10; ++n) {
    TrapKey trap;
    int codes[] = {KEY_F(n)};
    ASSERT_TRUE(KeyTraps::ToTrapKey(DecodeTerminalKey(codes).key, &trap));
    EXPECT_EQ(static_cast<int>(trap), n - 1);
  }
  for (int second : {'1', '!'}) {
    TrapKey trap;
    int alt1[] = {27, second};
    ASSERT_TRUE(KeyTraps::ToTrapKey(DecodeTerminalKey(alt1).key, &trap)) << char(second);
    EXPECT_EQ(trap, TrapKey::kAlt1);
  }
  TrapKey trap;
  int up[] = {KEY_UP};
  EXPECT_FALSE(KeyTraps::ToTrapKey(DecodeTerminalKey(up).key, &trap));
}

TEST(TerminalKeyboardTest, HeadlessBeforeStart) {
  TerminalKeyboard keyboard;
  EXPECT_EQ(keyboard.ReadKey(), "");
  EXPECT_EQ(keyboard.PollFd(), -1);
  keyboard.Beep();  // no terminal: nothing to ring, nothing to crash
  keyboard.Start(0);
  EXPECT_EQ(keyboard.PollFd(), 0);
  keyboard.Stop();
  EXPECT_EQ(keyboard.PollFd(), -1);
  EXPECT_EQ(keyboard.ReadKey(), "");
}

}  // namespace
}  // namespace zendaro
