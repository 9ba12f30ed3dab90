#pragma once
// The door's question pattern and its small pieces: the time-left tag, the Enter indicator,
// reply normalisation and the centred "press Enter" pause.
#include <initializer_list>
#include <string>
#include <string_view>

#include "console/output.h"
#include "door/door.h"

namespace zendaro {

void ShowTimeLeftTag(Door& door);
void ShowDefaultChoice(Door& door);
// Lower-cases A-Z, removes spaces, keeps the first character of door.console.Reply, in place;
// returns the result.
std::string NormaliseReply(Door& door);
void WaitForEnter(Door& door);

// Whole minutes of SecondsLeft (halves to even).
float MinutesLeft(const Door& door);

// The question pattern: the time-left tag (when `withTag`), the pieces in their colours, the
// Enter indicator, then ReadReply with `prompt` in `promptColour`, then NormaliseReply.
// Returns the normalised reply.
std::string AskQuestion(Door& door, bool withTag, std::initializer_list<Piece> pieces,
                        std::string_view prompt, Colour promptColour = Colour::Yellow);

}  // namespace zendaro
