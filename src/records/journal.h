#pragma once
// Journals of settlement (formats/settlement_journal.h) in the door directory, beside the
// player file: "ZENJOURNAL.<random>". A settlement writes its journal whole under a temporary
// name ("<journal>.new"), flushes it, renames it into place and only then writes the records
// and the log entry; the journal goes once everything it holds is on the disk. While its
// writer runs, the journal is write-locked by it (an open-file-description lock, which goes
// with the writer's death), so a journal that can be locked was left by a door that died, and
// is applied by the next door or `zendaro --players` before either touches the player file.
// Applying is idempotent: a record already holding the journal's bytes is not written again,
// and the entry is not appended again when the log holds it after the length the journal
// noted.
#include <functional>
#include <memory>
#include <string>

#include "formats/settlement_journal.h"
#include "env/clock.h"
#include "env/files.h"
#include "env/stop_signals.h"
#include "records/scores_page.h"

namespace zendaro {

constexpr const char* kJournalPrefix = "ZENJOURNAL.";

// A journal on the disk under its own name, locked by this door while the object lives.
struct HeldJournal {
  std::string path;
  std::unique_ptr<File> file;
};

// What the journals of a door directory run on.
struct JournalSetting {
  // The host's stop, which cuts a wait for a lock short; null: none.
  StopSignals* stop = nullptr;
  // One line for the SysOp on standard error (never the error log, whose lines have one
  // form): why a journal was kept or removed, what could not be written.
  std::function<void(const std::string&)> note;
  // For a journal left with its bulletins due: the door's name in their title, and the
  // scores page written beside them (path empty: none; the SysOp's commands know none).
  ScoresPageTarget page;
};

class Journals {
 public:
  Journals(Files& files, Clock& clock, JournalSetting setting);

  // Writes `journal` under a new name (or in place of `replacing`, which it takes the name
  // of in one step), flushed and in place, locked by the result.
  HeldJournal Write(const SettlementJournal& journal, HeldJournal* replacing = nullptr);
  // Applies the records (each under its lock, taken here when `takeLocks`, else already
  // held by `players` as far as they are needed; `players` is the player file, null for a
  // journal without records) and the log entry of `journal`, flushing both files. `fresh`:
  // the journal was written by this door just now, so the log cannot hold its entry yet.
  // Throws the first failure.
  void Apply(File* players, const SettlementJournal& journal, bool fresh, bool takeLocks);
  // Records that the records and entry are in (bulletins still due).
  void MarkRecorded(HeldJournal& held);
  // Removes the journal: its writes are done.
  void Retire(HeldJournal& held);

  // Every journal whose writer is gone, applied. REQUIRES: `players` holds the settlement
  // lock (kSettleLockOffset). A journal that cannot be applied stays for the next door, and
  // the note says why; never throws.
  void ApplyLeftHeld(File& players);
  // The same for a door that is starting, or the SysOp's commands: takes the settlement lock
  // itself (waiting a few seconds for a node settling now). Touches nothing when no journal
  // is there. Never throws.
  void ApplyLeft();

  // Writes `line` through the setting's note (nothing when it has none).
  void Note(const std::string& line);
  // Takes a write lock of the player file the way a settlement waits for one (see
  // LockWithin), cut short by the setting's stop.
  bool LockWithin(File& file, uint64_t offset, uint64_t length, double waitSeconds);
  // Whether the host's stop has come.
  bool Stopped();

 private:
  void ApplyOrphan(File& players, const std::string& name, File& file);
  std::unique_ptr<File> OpenOrphan(const std::string& name);

  Files& files_;
  Clock& clock_;
  JournalSetting setting_;
};

}  // namespace zendaro
