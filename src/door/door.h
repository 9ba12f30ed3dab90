#pragma once
// The Door: one visit's whole state and the platform it runs on. Every procedure of the door
// is a free function taking a Door&; a test builds one over fakes and calls any of them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/key_sequences.h"
#include "door/session.h"
#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/key_traps.h"
#include "platform/keyboard.h"
#include "platform/line.h"
#include "platform/local_console.h"
#include "platform/local_screen.h"
#include "platform/monitor.h"
#include "platform/shell.h"
#include "platform/stop_signals.h"
#include "platform/waiter.h"

namespace zendaro {

// What the door is given from outside: the platform and the process's arguments.
struct Platform {
  Clock* clock = nullptr;
  Files* files = nullptr;
  LocalScreen* screen = nullptr;
  Keyboard* keyboard = nullptr;
  Waiter* waiter = nullptr;
  LineOpener* lineOpener = nullptr;
  Shell* shell = nullptr;
  LocalConsole* console = nullptr;       // null: headless
  StopSignals* stopSignals = nullptr;    // null: nothing stops the door from outside
  Monitor* monitor = nullptr;            // null: no monitor is offered
  std::vector<std::string> args;         // after the program name
  std::vector<std::string> environment;  // "NAME=value"
  // Whether standard input and output are a terminal; unset: asks isatty().
  std::function<bool()> stdioIsTerminal;
};

// Installation settings ("ZENDARO.INI"), beyond those held in the Session.
struct Settings {
  std::string com1 = "stdio";
  std::string com2 = "stdio";
  std::string shell;  // empty: $SHELL, else /bin/sh
  TelnetMode telnet = TelnetMode::kAuto;
  bool utf8Caller = false;  // CallerCharset = utf8
};

struct ConsoleState {
  std::string PendingColour;
  unsigned char localColour = 10;
  std::string EchoColour;
  // Input (line input and chat).
  std::string Reply;
  std::string Key;
  KeySequenceFilter callerKeys;  // the caller's terminal keys, taken whole
  double LastKeyTime = 0;
  bool ChatActive = false;
  double ChatStart = 0;
  // Time warnings.
  int WarningLevel = 0;
  bool WarningPending = false;
  std::string WarningText;
  // Status line.
  bool StatusOverlay = false;
  std::string LastClock;
  int savedRow = 1, savedCol = 1;
  int StatusCol = 0;
  // Passes of the waits (a wait that spins shows up here in tests).
  uint64_t waitPasses = 0;
};

struct PagingState {
  bool NonStop = false;
  bool StopRequested = false;
  int LinesShown = 0;
};

// A place of the ranking as it is shown: the board name and the balance.
struct RankingEntry {
  std::string name;
  float balance = 0;
};

// A player as the ranking sorts it: the balance and the record's index (0 = the first).
struct RankingKey {
  float balance = 0;
  uint32_t record = 0;
};

// The ranking of every player, highest first. Names are read back from the player file, kept
// open for the purpose, only for the places that are shown or written.
struct RankingTable {
  std::vector<RankingKey> keys;
  std::unique_ptr<File> file;
  size_t size() const { return keys.size(); }
};

struct FailureState {
  int IoRetryCount = 0;
  bool pending = false;  // PendingFailure is set
  int code = 0;
  int location = 0;
  int failLocation = kNoLocation;  // innermost section of a failure unwinding now
  int currentLocation = 1;         // the section being run
  // The text PutText or PutNewLine is sending now: what the report shows first for a failure
  // the handler has no name for. Left standing by a failed output; cleared once one succeeds.
  std::string showing;
  std::string shownText;  // `showing` when the pending failure arose
  bool handling = false;
  bool errorLogWritten = false;

  // A failure that was caught and dealt with leaves nothing behind for a later report.
  void Forget() {
    failLocation = kNoLocation;
    showing.clear();
  }
};

// The steps of the way out already taken (or tried): a failure that cuts the exit short
// sends it through again, and each step runs at most once.
struct LeavingState {
  bool begun = false;              // a way out is under way: nothing may carry on with the visit
  bool dropFileWritten = false;    // LeaveDoor's write-back
  bool dropFileRewritten = false;  // the carrier-dropped exit's own write-back
  bool farewellShown = false;
  bool errorLogAppended = false;
  bool lineReleased = false;
  bool carrierDropped = false;  // the carrier-dropped steps are under way
  bool carrierMessageShown = false;
  bool settleTried = false;
};

struct Door {
  explicit Door(Platform p) : platform(std::move(p)), traps(*platform.keyboard) {}

  Platform platform;
  Settings settings;
  Session session;
  ConsoleState console;
  PagingState paging;
  FailureState failure;
  KeyTraps traps;
  std::unique_ptr<Line> line;  // open while PortOpen
  // Where the caller's line is ("stdio", "fd:N", a device path) once start-up knows it;
  // empty before, and in a local visit.
  std::string lineWhere;

  // Settlement and ways out.
  bool settled = false;
  bool CarrierLost = false;
  bool SysOpReturned = false;
  bool carrierSeenLost = false;  // CheckCarrier found the line dead
  int dropFileWrites = 0;
  std::string partOfDay;
  LeavingState leaving;

  // The card generator's 24-bit state (low byte runs on from draw to draw).
  uint32_t randomState = 0;
  // Tests stack the cards here; empty in a real visit, where the clock deals.
  std::function<Hand()> dealHand;

  RankingTable rankingTable;
  std::vector<std::string> startupNotes;  // settings lines named on the local screen

  Clock& clock() { return *platform.clock; }
  Files& files() { return *platform.files; }
  LocalScreen& screen() { return *platform.screen; }
  Keyboard& keyboard() { return *platform.keyboard; }
  double Now() { return SecondsSinceMidnight(clock().Now()); }
};

// Thrown by EndVisit, the one place a visit ends; only main() (and test drivers) catch it.
struct VisitEnded {
  int exitCode = 0;
};

// Marks the section of the door being run, for the failure report's location. A failure that
// unwinds through it without a location gets this one (the innermost section wins).
class Section {
 public:
  Section(Door& door, int location);
  ~Section();
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;

 private:
  Door& door_;
  int saved_;
  int uncaught_;
  int location_;
};

}  // namespace zendaro
