#pragma once
// Journals of settlement (formats/settlement_journal.h) in the door directory, beside the
// player file: "ZENUSERS.journal.<random>". A settlement writes its journal whole under a
// temporary name ("<journal>.new"), flushes it, renames it into place and only then writes
// the records and the log entry; the journal goes once everything it holds is on the disk.
// While its writer runs, the journal is write-locked by it (an open-file-description lock,
// which goes with the writer's death), so a journal that can be locked was left by a door that
// died, and is applied by the next door or `zendaro --players` before either touches the
// player file. Applying is idempotent: a record already holding the journal's bytes is not
// written again, and the entry is not appended again when the log holds it after the length
// the journal noted.
#include <memory>
#include <string>

#include "door/door.h"
#include "env/files.h"
#include "formats/settlement_journal.h"

namespace zendaro {

constexpr const char* kJournalPrefix = "ZENJOURNAL.";

// A journal on the disk under its own name, locked by this door while the object lives.
struct HeldJournal {
  std::string path;
  std::unique_ptr<File> file;
};

// Writes `journal` under a new name (or in place of `replacing`, which it takes the name of
// in one step), flushed and in place, locked by the result.
HeldJournal WriteJournal(Door& door, const SettlementJournal& journal,
                         HeldJournal* replacing = nullptr);
// Applies the records (each under its lock, taken here when `takeLocks`, else already held
// by `players` as far as they are needed; `players` is the player file, null for a journal
// without records) and the log
// entry of `journal`, flushing both files. `fresh`: the journal was written by this door just
// now, so the log cannot hold its entry yet. Throws the first failure.
void ApplyJournal(Door& door, File* players, const SettlementJournal& journal, bool fresh,
                  bool takeLocks);
// Records that the records and entry are in (bulletins still due).
void MarkRecorded(Door& door, HeldJournal& held);
// Removes the journal: its writes are done.
void RetireJournal(Door& door, HeldJournal& held);

// Every journal whose writer is gone, applied. REQUIRES: `players` holds the settlement lock
// (kSettleLockOffset). A journal that cannot be applied stays for the next door, and standard
// error says why; never throws.
void ApplyLeftJournalsHeld(Door& door, File& players);
// The same for a door that is starting, or the SysOp's commands: takes the settlement lock
// itself (waiting a few seconds for a node settling now). Touches nothing when no journal is
// there. Never throws.
void ApplyLeftJournals(Door& door);

// The journal this visit's settlement keeps until its bulletins are written, if any, goes.
void FinishPendingJournal(Door& door);
// For the end of a visit: a game whose bulletins are still due (a way out that never came to
// the closing screen) has them written now, and its journal goes. Never throws: a failure is
// told on standard error, and the journal stays for the next door.
void WriteDueBulletins(Door& door);


}  // namespace zendaro
