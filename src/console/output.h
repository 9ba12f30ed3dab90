#pragma once
// Everything the door says to the caller: each text goes to the caller's line (with its ANSI
// colour when the caller takes colour) and then to the local screen. Line ends on the line are
// CR LF CR. Every operation sends PendingColour in front of its text, then selects Green.
//
// What goes to the line is gathered and sent as one write when the door next waits for the
// caller (FlushOutput: the input waits, the chat, pauses, the shell, the closing of the line),
// or as soon as more than a few KiB are gathered; the caller receives the same bytes in the
// same order. The local screen is written at once.
//
// Every operation here that writes to the caller's line may end the visit (VisitEnding, on a
// carrier found lost or a host's stop signal) or throw a DoorFailure (the line failed, when
// what was gathered goes out), and services the SysOp's keys first, whose handlers may do
// either as well. Callers hold nothing that needs more than a destructor to put right.
//
// Commit points. Gathering must never let the files learn what the caller was not shown. The
// rule, for everything that reaches a file (player record, game log, drop file, bulletins,
// error log) and every change of money or minutes: the door behaves exactly as one that looks
// at the carrier and the host's stop before every output. So before each of these steps
// CommitPoint sends what is gathered and looks at the carrier and the stop:
//   - a game marked in progress (from then on a way out settles it)      game/betting.cpp
//   - a round's result applied to the balances or the minutes            game/round.cpp
//   - the settlement of the game                                         visit/visit.cpp
//   - the settlement of an open game by F7, a time-out or the time used up   visit/
//   - enrolment's append of the new player's record                     game/enrolment.cpp
//   - the end of a timed pause (FlushAndPause)
// Anything else that writes a file runs after one of them with no output between.
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/colours.h"
#include "door/door.h"

namespace zendaro {

void PutText(Door& door, std::string_view text);
void PutNewLine(Door& door, std::string_view text = {});
void PutCentredLine(Door& door, std::string_view text);
// PutNewLine of a form feed, the clear screen's first step. With ClearScreen = ansi and
// GraphicsOn the caller gets ESC "[2J" ESC "[H" right after the form feed.
void PutFormFeed(Door& door);
// The spaces that centre `text` in 80 columns; none for a text of 79 or more.
std::string CentreNext(Door& door, std::string_view text);
void SelectColour(Door& door, Colour colour);

// Texts in colours: SelectColour, then PutText, PutNewLine or PutCentredLine.
struct Piece {
  Colour colour;
  std::string text;
};
enum class LineEnd { kNone, kNewLine };
// Each piece in its colour; with kNewLine the last one ends the line.
void ShowPieces(Door& door, std::initializer_list<Piece> pieces, LineEnd end = LineEnd::kNone);
void ShowInColour(Door& door, Colour colour, std::string_view text);
void ShowLineInColour(Door& door, Colour colour, std::string_view text);
void ShowCentredInColour(Door& door, Colour colour, std::string_view text);
void QueueBell(Door& door);
// A line for the SysOp only: `text` and a new line on the local screen in the local colour,
// never to the caller. Never fails.
void ShowLocalLine(Door& door, std::string_view text);
void ClearScreen(Door& door);

// Sets the echo colour from GraphicsOn; called once at start-up.
void PrepareColours(Door& door);

// Gathers bytes for the caller's line, as a piece sent by the section being run with the text
// being shown (FailureState::showing); they go out with the next FlushOutput, which runs at
// once when the gathered bytes pass a few KiB.
// REQUIRES: not LocalMode and the line open.
void WriteToLine(Door& door, std::string_view bytes);

// Sends what is gathered as one write; nothing when nothing is. The carrier is checked first
// (a lost one ends the visit, and what was gathered goes nowhere). A partial write resumes at
// the first unsent byte (nothing is sent twice). A device I/O error (57) is retried when the
// first unsent byte's piece came from one of the serial console sections, while the visit's
// retry count allows (nine in a visit); the tenth is thrown as code 57. Any other failure of
// the line, and a 57 elsewhere, is thrown at once. A failure thrown is placed in the section of
// the first unsent piece, with that piece's text as the text being shown; the pieces after it
// are dropped, as output after a failure always is.
void FlushOutput(Door& door);
// Sends what is gathered (FlushOutput), then looks at the carrier and the host's stop even when
// nothing was gathered: a caller lost while the last of it went out ends the visit here, before
// the step that follows changes anything.
void CommitPoint(Door& door);
// Drops what is gathered, unsent: the caller it was for is gone.
void DiscardOutput(Door& door);
// FlushOutput, then a pause of `seconds` (the clock's): the caller sees the output meanwhile.
// The pause's end is a commit point: a caller lost during it ends the visit there.
void FlushAndPause(Door& door, double seconds);

// Services the SysOp's trapped keys unless a failure is being handled: the safe point every
// console operation passes.
void ServiceKeys(Door& door);

}  // namespace zendaro
