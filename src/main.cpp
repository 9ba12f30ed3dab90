// Wires the real platform to a Door and runs one visit. The only exit point of the program.
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/local_screen.h"
#include "platform/waiter.h"
#include "session/door.h"
#include "session/visit.h"

extern char** environ;

int main(int argc, char** argv) {
  using namespace zendaro;
  SystemClock clock;
  PosixFiles files;
  LocalScreen screen;
  NoKeyboard keyboard;
  PollWaiter waiter;
  Platform platform;
  platform.clock = &clock;
  platform.files = &files;
  platform.screen = &screen;
  platform.keyboard = &keyboard;
  platform.waiter = &waiter;
  for (int i = 1; i < argc; ++i) platform.args.emplace_back(argv[i]);
  for (char** e = environ; e && *e; ++e) platform.environment.emplace_back(*e);
  Door door(platform);
  try {
    RunVisit(door);
  } catch (const VisitEnded& ended) {
    return ended.exitCode;
  }
  return 0;
}
