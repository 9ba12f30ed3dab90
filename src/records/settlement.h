#pragma once
// Writing a settled game for dollars: its journal first, then its player records and its
// entry of the game log "ZENDARO.LOG", each flushed, the journal gone once all is in.
#include <optional>
#include <string>

#include "formats/settlement_journal.h"
#include "records/journal.h"

namespace zendaro {

// Writes `journal` (records and entry as the game leaves them) and applies it. With
// `network` (several nodes share the files) all of it runs under the settlement lock and the
// records' locks: settlements take turns, and a game some door left unfinished is applied
// first, before its records are read for this one. `player` ("First Last") names the game in
// the note when a lock held elsewhere leaves it for the next door; that is a failure (70)
// unless the host's stop has come. Returns the journal, locked and marked recorded, when
// bulletins are still due for the game (journal.bulletinPath set); none once it is retired.
std::optional<HeldJournal> SettleRecords(Files& files, Journals& journals,
                                         SettlementJournal journal, bool network,
                                         const std::string& player);

}  // namespace zendaro
