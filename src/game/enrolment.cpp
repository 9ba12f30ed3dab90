/*
 * Takes a first-time Score caller from the welcome to a stored record and a filled-in side of the
 * game. The answers go into a PlayerRecord, AppendPlayer hands back the record that counts, and
 * LoadCallerStake copies that one into the session. The record is not appended until the questions
 * are done, so a caller who leaves during them is not enrolled.
 */
#include "game/enrolment.h"

#include <string>

#include "base/locations.h"
#include "base/text.h"
#include "console/input.h"
#include "console/output.h"
#include "console/prompts.h"
#include "game/betting.h"
#include "game/visit_records.h"

namespace zendaro {
namespace {

constexpr float kStartingDollars = 100;

void ShowWelcome(Door& door) {
  const std::string& first = door.session.CallerFirstName;
  // The line is sent in coloured pieces, so its indent is measured from the whole text first. The
  // wording here and in the pieces below must stay the same length, or the line sits off centre.
  const std::string indent =
      CentreNext(door, "Welcome to Quillon Software's casino, " + first + "!");
  ShowInColour(door, Colour::White, indent + "Welcome to ");
  ShowInColour(door, Colour::Green, "Quillon Software");
  ShowInColour(door, Colour::White, "'s casino, ");
  ShowInColour(door, Colour::Red, first);
  SelectColour(door, Colour::White);
  PutNewLine(door, "!");
  PutNewLine(door);
  ShowCentredInColour(
      door, Colour::Cyan,
      "As a new player, we will GIVE you $100 to begin. The rest will be up to you to");
  ShowCentredInColour(
      door, Colour::Cyan,
      "to earn! It will be hard at first, but it'll get much easier when you win some");
  ShowCentredInColour(
      door, Colour::Cyan,
      "more money! You'll be allowed to play against other players and vice versa, so");
  ShowCentredInColour(
      door, Colour::Cyan,
      "please answer if you want to be played against, and when to stop taking cards.");
  PutNewLine(door);
  ShowCentredInColour(door, Colour::Blue,
                      " On some boards,  it may be required that you play against a real user!");
  ShowCentredInColour(door, Colour::Blue,
                      "Not just a dealer.  It's more fun that way, and strange  things happen!");
  PutNewLine(door);
}

std::string AskPlayable(Door& door) {
  // When the door requires playable callers the question is skipped. Otherwise "n" alone declines,
  // and Enter or any other reply counts as yes.
  if (door.session.RequirePlayable) return "y";
  const std::string reply = AskQuestion(
      door, true, {{Colour::Yellow, "Play against other users and vice versa "}}, "=yes? ");
  return reply == "n" ? "n" : "y";
}

std::string AskStopTotal(Door& door) {
  std::string reply = AskQuestion(
      door, true, {{Colour::Yellow, "Score to stop taking cards when played against "}}, "=9? ");
  if (reply.empty()) return "9";
  // A reply of 0.5 is stored as "9", while 1 or more is stored as typed, since the record keeps
  // the stop total as text.
  if (ReadNumber(reply) < 1) {
    SelectColour(door, Colour::Blue);
    PutNewLine(door, "Sorry, amount specified is too low! Defaulting to 9.");
    return "9";
  }
  return reply;
}

}  // namespace

void EnrolNewPlayer(Door& door) {
  Section guard(door, location::kVisit);
  Session& s = door.session;
  ClearScreen(door);
  ShowWelcome(door);
  const std::string playsOthers = AskPlayable(door);
  // A caller who won't be played against never needs a stop total, so "0" is stored without
  // asking.
  const std::string stopTotal = playsOthers == "n" ? "0" : AskStopTotal(door);

  PlayerRecord record{s.CallerFirstName, s.CallerLastName, kStartingDollars, stopTotal,
                      playsOthers};
  // A commit point: a caller gone by now is not enrolled. The append may also wait seconds
  // for another node's lock, and the caller sees where things stand meanwhile.
  CommitPoint(door);
  const FoundPlayer enrolled = AppendPlayer(door, record);
  // When the same caller was enrolled on another node meanwhile, that record is the one this
  // game plays from and settles into.
  LoadCallerStake(door, enrolled.record, enrolled.recordNumber);
  // Holds the screen until Enter. If the record found was already out of money, LoadCallerStake
  // has by now shown its loan notice with a pause of its own.
  WaitForEnter(door);
}

}  // namespace zendaro
