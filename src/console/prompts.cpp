/*
 * Asks the caller questions out of separately coloured fragments and reduces what was typed to at
 * most one character. AskQuestion shows its pieces, the Enter hint and the prompt, waits in
 * ReadReply, then lets NormaliseReply rework the reply held in door.console.Reply. WaitForEnter
 * ignores its reply.
 */
#include "console/prompts.h"

#include "base/locations.h"
#include "base/text.h"
#include "console/input.h"

namespace zendaro {

float MinutesLeft(const Door& door) {
  return WholeMinutes(door.session.SecondsLeft);
}

void ShowTimeLeftTag(Door& door) {
  Section section(door, location::kEndVisit);
  std::string minutes = FormatNumber(MinutesLeft(door));
  SelectColour(door, Colour::White);
  PutText(door, "\\");
  SelectColour(door, Colour::Green);
  PutText(door, minutes + " min.");
  SelectColour(door, Colour::White);
  PutText(door, " left \\ ");
}

void ShowDefaultChoice(Door& door) {
  Section section(door, location::kEndVisit);
  SelectColour(door, Colour::Cyan);
  PutText(door, "(");
  SelectColour(door, Colour::Red);
  PutText(door, door.session.EnterKeyText);
  SelectColour(door, Colour::Cyan);
  PutText(door, ")");
}

std::string NormaliseReply(Door& door) {
  Section section(door, location::kEndVisit);
  // A reference, so the stored reply changes along with the returned copy: " Y es" becomes "yes",
  // then "y".
  std::string& reply = door.console.Reply;
  reply = RemoveSpaces(LowerCase(reply));
  // The size test leaves an empty reply empty, where a bare resize would pad it with a null
  // character.
  if (reply.size() > 1) reply.resize(1);
  return reply;
}

void WaitForEnter(Door& door) {
  Section section(door, location::kEndVisit);
  const std::string& enter = door.session.EnterKeyText;
  PutNewLine(door);
  // The indent is worked out from the whole sentence, because the colour changes split it into
  // three outputs below.
  std::string indent = CentreNext(door, "Please press (" + enter + ") to continue?");
  SelectColour(door, Colour::Yellow);
  PutText(door, indent + "Please press (");
  SelectColour(door, Colour::Red);
  PutText(door, enter);
  SelectColour(door, Colour::Yellow);
  ReadReply(door, ") to continue? ");
}

std::string AskQuestion(Door& door, bool withTag, std::initializer_list<Piece> pieces,
                        std::string_view prompt, Colour promptColour) {
  if (withTag) ShowTimeLeftTag(door);
  ShowPieces(door, pieces);
  ShowDefaultChoice(door);
  SelectColour(door, promptColour);
  // The return value is not needed: NormaliseReply takes the reply from door.console.Reply.
  ReadReply(door, prompt);
  return NormaliseReply(door);
}

}  // namespace zendaro
