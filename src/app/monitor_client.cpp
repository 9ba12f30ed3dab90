#include "app/monitor_client.h"

#include <charconv>
#include <cstdio>
#include <iostream>

#include "app/command_line.h"
#include "base/cp437.h"
#include "env/waiter.h"
#include "os/monitor_connection.h"
#include "os/monitor_server.h"
#include "os/poll_waiter.h"
#include "os/terminal_console.h"
#include "os/terminal_keyboard.h"
#include "screen/local_screen.h"
#include "wire/monitor_protocol.h"

namespace zendaro {

namespace {

// How long a node has to answer: a live one answers at its next wait, within a second.
constexpr double kAnswerSeconds = 3;
// How long the watching client sleeps when nothing comes.
constexpr double kIdleSeconds = 60;

// Text another process sent (a caller's name, a node's message) as the SysOp's terminal
// shows it: control bytes as spaces, so that nothing in it can move the cursor, change
// colours or retitle the window.
std::string Utf8(const std::string& pcText) {
  std::string s;
  for (unsigned char b : pcText) AppendUtf8(s, b < 32 || b == 127 ? U' ' : Cp437ToUnicode(b));
  return s;
}

std::string Duration(long seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return text;
}

bool ParseNode(const std::string& text, int* node) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *node);
  return ec == std::errc() && end == text.data() + text.size() && *node > 0;
}

// Connects and takes the node's hello; false with the reason (the door's own words when it
// refused) in `error`.
bool Greet(MonitorConnection& conn, const std::string& directory, int node, NodeHello* hello,
           std::string* error) {
  std::string reason;
  if (!conn.Connect(MonitorSocketPath(directory, node), &reason)) {
    *error = "Node " + std::to_string(node) + " cannot be reached: " + reason + ".";
    return false;
  }
  Frame f;
  if (!conn.WaitFrame(kAnswerSeconds, &f)) {
    *error = "Node " + std::to_string(node) + " does not answer.";
    return false;
  }
  if (f.type == FrameType::kMessage) {
    *error = Utf8(f.payload);
    return false;
  }
  if (f.type != FrameType::kHello || !DecodeHello(f.payload, hello)) {
    *error = "Node " + std::to_string(node) + " does not speak the monitor's language.";
    return false;
  }
  return true;
}

int Watch(const std::string& directory, int node) {
  MonitorConnection conn;
  NodeHello hello;
  std::string error;
  if (!Greet(conn, directory, node, &hello, &error)) {
    std::cerr << error << "\n";
    return 1;
  }
  conn.Send(FrameType::kAttach);
  Frame f;
  // The first screen, or the door's reason for turning the monitor away.
  bool answered = conn.WaitFrame(kAnswerSeconds, &f);
  if (!answered || f.type != FrameType::kScreen) {
    std::cerr << (answered && f.type == FrameType::kMessage
                      ? Utf8(f.payload)
                      : "Node " + std::to_string(node) + " did not send its screen.")
              << "\n";
    return 1;
  }

  LocalScreen screen;
  screen.Restore(f.payload);
  TerminalKeyboard keyboard;
  TerminalConsole view(screen, &keyboard);
  if (!view.Start()) {
    std::cerr << "zendaro --monitor needs a terminal.\n";
    return 1;
  }
  const std::string title =
      "Node " + std::to_string(hello.node) + ": " + Utf8(hello.caller) + "    Ctrl-] detaches";
  view.SetFooter(title);
  PollWaiter waiter;
  waiter.Watch(&conn);
  std::string farewell;
  for (;;) {
    while (conn.Next(&f)) {
      if (f.type == FrameType::kScreen) {
        screen.Restore(f.payload);
      } else if (f.type == FrameType::kMessage) {
        // The door's word takes the line until the next key.
        view.SetFooter(Utf8(f.payload));
      } else if (f.type == FrameType::kBeep) {
        keyboard.Beep();
      }
    }
    if (conn.Closed()) {
      // Like the door's own terminal, this one keeps what the visit last showed.
      farewell = SessionAreaText(screen) + "The visit on node " + std::to_string(hello.node) +
                 " has ended.";
      break;
    }
    bool detach = false;
    for (std::string key = keyboard.ReadKey(); !key.empty(); key = keyboard.ReadKey()) {
      if (key.size() == 1 && key[0] == kDetachKey) {
        detach = true;
        break;
      }
      conn.Send(FrameType::kKey, key);
      view.SetFooter(title);
    }
    if (detach) {
      farewell = "Detached from node " + std::to_string(hello.node) + "; the visit goes on.";
      break;
    }
    if (keyboard.PollFd() < 0) return 0;  // the terminal is gone: nobody to tell
    view.Present();
    // Frames, keys, the door's going and a resize (a signal) all wake the wait.
    waiter.WaitForInput(nullptr, &keyboard, kIdleSeconds);
  }
  view.Stop();
  std::cout << farewell << "\n";
  return 0;
}

}  // namespace

void ListNodes(const std::string& directory, std::ostream& out) {
  bool header = false;
  for (int node : MonitorSocketNodes(directory)) {
    MonitorConnection conn;
    NodeHello hello;
    std::string error;
    if (!Greet(conn, directory, node, &hello, &error)) {
      // A node killed outright left its socket; nobody will ever answer there.
      RemoveSocketIfGone(MonitorSocketPath(directory, node));
      continue;
    }
    if (!header) {
      out << "Node     On for  Caller\n";
      header = true;
    }
    char line[32];
    std::snprintf(line, sizeof line, "%4d %10s  ", hello.node, Duration(hello.secondsOn).c_str());
    out << line << Utf8(hello.caller) << "\n";
  }
  if (!header) out << "No nodes are running.\n";
}

int RunMonitor(const std::vector<std::string>& args) {
  int node = 0;
  if (args.size() > 1 || (args.size() == 1 && !ParseNode(args[0], &node))) {
    std::cerr << "zendaro: --monitor takes one node number or none\n" << UsageText();
    return 2;
  }
  // Run in the wrong directory, or by a user who may not look, "no nodes" would be a lie.
  std::string where;
  if (const std::string trouble = MonitorDirectoryTrouble(".", args.empty(), &where);
      !trouble.empty()) {
    std::cerr << "zendaro: " << where << ": " << trouble
              << " (the door makes it in the door directory when a node first runs a remote "
                 "visit; run --monitor there, as the door's user or root)\n";
    return 1;
  }
  if (args.empty()) {
    ListNodes(".", std::cout);
    return 0;
  }
  return Watch(".", node);
}

}  // namespace zendaro
