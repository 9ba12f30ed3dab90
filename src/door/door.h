#pragma once
// The Door: one visit's whole state and the platform it runs on. Every procedure of the door
// is a free function taking a Door&; a test builds one over fakes and calls any of them.
// A Door is used by one thread at a time. Its state is grouped by how long it holds.
//
// The platform's interfaces are only named here: a file that calls one includes its header
// from env/ itself, so changing an interface rebuilds what uses it and no more.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "base/locations.h"
#include "door/game.h"
#include "door/session.h"
#include "formats/settings_file.h"
#include "screen/key_traps.h"
#include "screen/local_screen.h"
#include "wire/key_sequences.h"

namespace zendaro {

class Clock;
class File;
class Files;
class Keyboard;
class Line;
class LineOpener;
class LocalConsole;
class Monitor;
class Shell;
class StopSignals;
class Waiter;

// What the door is given from outside: the platform and the process's arguments. The Door
// holds the pointers, not the objects: everything pointed to must remain live while the Door
// is (main() and the test fixtures own them). Those marked "null:" may be null.
struct Platform {
  Clock* clock = nullptr;
  Files* files = nullptr;
  LocalScreen* screen = nullptr;
  Keyboard* keyboard = nullptr;
  Waiter* waiter = nullptr;
  LineOpener* lineOpener = nullptr;
  Shell* shell = nullptr;
  LocalConsole* console = nullptr;       // null: headless
  CardSource* cards = nullptr;           // null: every card is drawn from the clock
  StopSignals* stopSignals = nullptr;    // null: nothing stops the door from outside
  Monitor* monitor = nullptr;            // null: no monitor is offered
  std::vector<std::string> args;         // after the program name
  std::vector<std::string> environment;  // "NAME=value"
  // Whether standard input and output are a terminal; unset: they are not.
  std::function<bool()> stdioIsTerminal;
  // A line for whoever started the door (standard error); unset: such lines go nowhere.
  std::function<void(const std::string&)> errorLine;
  // The line warning that the door directory's mount loses updates between machines, or ""
  // (os/mount_warning.h); unset: not looked for.
  std::function<std::string()> lossyMountWarning;
};

// The value of environment variable `name` (the first entry that sets it), or none.
std::optional<std::string> EnvironmentValue(const Platform& platform, std::string_view name);

// A run of bytes gathered for the caller, as one console operation sent it.
struct GatheredPiece {
  size_t end = 0;    // where it ends in ConsoleState::Gathered
  int location = 0;  // the section that sent it
  std::string text;  // the text it shows (FailureState::showing then), or empty
};

struct ConsoleState {
  // Output: gathered from the console operations until the door next waits, then sent as one
  // write (FlushOutput). PendingColour goes out before the next text.
  std::string Gathered;
  std::vector<GatheredPiece> GatheredPieces;
  std::string PendingColour;
  unsigned char LocalColour = kLocalGreen;  // the local screen's, set with PendingColour

  // Constant after start-up: what the echo of each typed key is preceded by.
  std::string EchoColour;

  // Per reply: the line being typed, and when a key last came (the keyboard time-out).
  std::string Reply;
  double LastKeyTime = 0;

  // All visit long.
  KeySequenceFilter CallerKeys;  // the caller's terminal keys, taken whole across replies
  bool ChatActive = false;
  double ChatStart = 0;
  int ChatsHeld = 0;  // a reply a chat broke into is thrown away (PollKeys)
  int WarningLevel = 0;
  bool WarningPending = false;
  std::string WarningText;
  bool StatusOverlay = false;
  std::string LastClock;
  int StatusCol = 0;
};

// Per paged display, but NonStop, which outlives the display that set it.
struct PagingState {
  bool NonStop = false;
  bool StopRequested = false;
  int LinesShown = 0;
};

// All visit long: one failure is reported in a visit, the first; later ones are logged.
struct FailureState {
  int ioRetryCount = 0;  // the line's retried I/O errors, reads and writes alike
  bool pending = false;  // PendingFailure is set
  int code = 0;
  int location = 0;
  int failLocation = kNoLocation;          // innermost section of a failure unwinding now
  int currentLocation = location::kVisit;  // the section being run
  // The text PutText or PutNewLine is sending now, or the text of the first piece a failed
  // flush left unsent: what the report shows first for a failure the handler has no name for.
  // Left standing by a failed output; cleared once one succeeds.
  std::string showing;
  std::string shownText;  // `showing` when the pending failure arose
  bool handling = false;
  bool logged = false;  // the error-log line of the pending failure was written (or tried)

  // A failure that was caught and dealt with leaves nothing behind for a later report.
  void Forget() {
    failLocation = kNoLocation;
    showing.clear();
  }
};

// Why a visit is ending. The console and the SysOp's keys never run a way out themselves:
// they throw VisitEnding naming the reason, and RunVisit runs that reason's way out once.
enum class EndReason {
  kFinished,         // the game is over and settled, or there was nothing to play on
  kCallerGone,       // the carrier was found lost
  kHostStop,         // the host's stop signal (SIGHUP, SIGTERM): the caller is gone as well
  kKeyboardTimeout,  // no key for more than 300 seconds
  kTimeUsedUp,       // the caller's time ran out
  kSysOpReturn,      // F7: the SysOp sends the caller back
  kFailure,          // a run-time failure, reported already (FailureState holds it)
};

// Thrown to end the visit; only RunVisit catches it (and test drivers standing in for it).
struct VisitEnding {
  EndReason reason;
};

// What a way out must know that the reason it was thrown for cannot tell: F7 was pressed even
// when the visit then ends another way (its message hit a dead line, or failed): no farewell
// then, and no "Carrier dropped!" line.
struct LeavingState {
  bool sysOpReturned = false;
};

struct Door {
  // `p`'s pointers must remain live while the Door is (see Platform).
  explicit Door(Platform p);
  ~Door();
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  // Constant after construction.
  Platform platform;

  // Constant after start-up.
  Settings settings;
  // Where the caller's line is ("stdio", "fd:N", a device path) once start-up knows it;
  // empty before, and in a local visit.
  std::string lineWhere;

  // All visit long.
  Session session;  // grouped the same way inside
  ConsoleState console;
  PagingState paging;
  FailureState failure;
  KeyTraps traps;  // in the mode the visit is in (KeyMode)
  // The caller's line while it is open: null before start-up opens it, in a local visit, and
  // once the way out has closed it.
  std::unique_ptr<Line> line;
  // The line once the way out has closed it, kept while the Door is: its DTR and carrier are
  // still looked at after closing.
  std::unique_ptr<Line> closedLine;
  // One line each for standard error ("zendaro: ZENDARO: No such file or directory"): what
  // ended the visit before the caller's line was open, for the SysOp who started it.
  std::vector<std::string> sysOpReports;
  LeavingState leaving;
  // The card generator's 24-bit state (low byte runs on from draw to draw).
  uint32_t randomState = 0;

  // Per game: how far its records have been written.
  bool settled = false;        // the game's records and log entry were written (or tried)
  bool topTenWritten = false;  // the bulletins and the scores page after it (or tried)
  // The settled game's journal, kept (and locked) until its bulletins are written; null when
  // nothing of the game is left to write. A journal left at the end of the visit is finished
  // by the next door.
  std::unique_ptr<File> pendingJournal;
  std::string pendingJournalPath;

  Clock& clock() { return *platform.clock; }
  Files& files() { return *platform.files; }
  LocalScreen& screen() { return *platform.screen; }
  Keyboard& keyboard() { return *platform.keyboard; }
  // The clock's time of day in seconds since midnight.
  double Now();
};

// Writes `line` for whoever started the door (Platform::errorLine), never to the caller.
void NoteOnStandardError(Door& door, const std::string& line);

// `failure` with its location filled in from the innermost section it passed; the door
// forgets it.
DoorFailure TakeFailure(Door& door, const DoorFailure& failure);

// The one way to catch a failure below the handler at the top of the visit. Runs `step`; a
// DoorFailure it throws is offered to `swallow`: when that says no, the failure goes on as it
// was thrown; when yes, it is dealt with here and comes back with its location filled in (the
// innermost section it passed), and the door forgets it (FailureState::Forget), so a later
// failure is placed and named where it arises. Nothing when `step` did not fail.
template <typename Step, typename Swallow>
std::optional<DoorFailure> CatchFailure(Door& door, Step&& step, Swallow&& swallow) {
  try {
    step();
  } catch (const DoorFailure& failure) {
    if (!swallow(failure)) throw;
    return TakeFailure(door, failure);
  }
  return std::nullopt;
}
// Every failure of `step` is swallowed.
template <typename Step>
std::optional<DoorFailure> CatchFailure(Door& door, Step&& step) {
  return CatchFailure(door, std::forward<Step>(step), [](const DoorFailure&) { return true; });
}

// Marks the section of the door being run, for the failure report's location. A failure that
// unwinds through it without a location gets this one (the innermost section wins). Lives on
// the stack of the procedure it marks; the Door must remain live while it does.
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
