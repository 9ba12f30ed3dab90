#pragma once
// The SysOp's player-file commands, run in the door directory while nodes may be playing:
//   zendaro --players               lists every whole record, one line each
//   zendaro --players reset AMOUNT  starts a new season: every balance becomes AMOUNT
// Both take the record locks a node takes (see PlayerFile::ReadAll, ResetAllBalances).
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "formats/player_record.h"
#include "env/clock.h"
#include "env/files.h"

namespace zendaro {

// Over the door directory's `files`, the clock pausing while a node's lock is waited for.
// Writes what it did to `out`, or one line saying what went wrong to `err` (where the notes of
// a journal left by a door that died go too). Returns the exit code: 0 when done, 1 on any
// error (bad operands, a negative AMOUNT, the player file missing or unusable, a reset not
// confirmed). With `confirm` (the SysOp at a terminal) a reset first asks on `out` and goes on
// only when the line read from `confirm` is "yes" (any case).
int RunPlayersCommand(Files& files, Clock& clock, const std::vector<std::string>& operands,
                      std::ostream& out, std::ostream& err, std::istream* confirm = nullptr);

// The listing: a heading, then number, name, balance, stop total and plays-others of each
// record. Names are shown through code page 437, so no byte of a record reaches the SysOp's
// terminal as a control character.
std::string PlayerListing(const std::vector<PlayerRecord>& players);

// AMOUNT as a balance: a decimal number, all of the word, that a balance can hold.
bool ParseAmount(const std::string& word, float* amount);

}  // namespace zendaro
