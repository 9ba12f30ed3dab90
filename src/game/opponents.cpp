#include "game/opponents.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "base/locations.h"
#include "base/text.h"
#include "console/input.h"
#include "console/output.h"
#include "console/paging.h"
#include "console/prompts.h"
#include "game/visit_records.h"

namespace zendaro {
namespace {

constexpr size_t kColumnWidth = 39;
// The Dealer's entry and the header fill the first 5 counts, so the first pause comes after
// 39 stored entries and every pause falls at the end of a row.
constexpr int kListStartCount = 5;
constexpr int kListPauseCount = 44;

void RedLineAndPause(Door& door, const std::string& text) {
  ShowLineInColour(door, Colour::Red, text);
  WaitForEnter(door);
}

std::string RecordNumberText(int r) {
  std::string digits = std::to_string(r);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), ' ');
  return digits + ". ";
}

std::string StoredName(const PlayerRecord& record) {
  return ShownText(RemoveSpaces(record.firstName) + " " + RemoveSpaces(record.lastName));
}

float StopTotalValue(const std::string& field) {
  if (!field.empty() && field[0] >= '0' && field[0] <= '9')
    return static_cast<float>(field[0] - '0');
  return 0;
}

// The pause of a long list; the caller may stop it there or ask for the rest non-stop.
void OpponentListPause(Door& door) {
  MorePrompt(door);
}

// One stored player's entry, 39 characters: a name too long for its column is shortened so
// the columns stay put.
// Ten times a huge balance would be infinite, and an infinite house could never be beaten.
float DealerBalance(float callerBalance) {
  return std::min(10 * callerBalance, std::numeric_limits<float>::max());
}

void ShowStoredEntry(Door& door, int r, const PlayerRecord& record) {
  const std::string number = RecordNumberText(r);
  std::string name = StoredName(record);
  const std::string balance = "  $" + FormatNumberBare(record.balance);
  const size_t used = number.size() + balance.size();
  if (used + name.size() > kColumnWidth) name.resize(kColumnWidth > used ? kColumnWidth - used : 0);
  ShowInColour(door, Colour::White, number);
  ShowInColour(door, Colour::Red, name);
  SelectColour(door, Colour::Yellow);
  PutText(door, FitField(balance, kColumnWidth - number.size() - name.size()));
}

void LoadStoredOpponent(Door& door, int r, const PlayerRecord& record) {
  Opponent& opponent = door.session.Game.opponent;
  opponent = Opponent{};
  opponent.name = StoredName(record);
  opponent.firstName = record.firstName;
  opponent.lastName = record.lastName;
  opponent.balance = record.balance;
  opponent.startBalance = record.balance;
  opponent.stopTotal = StopTotalValue(record.stopTotal);
  opponent.playsOthers = record.playsOthers;
  opponent.recordNumber = r;
}

}  // namespace

Opponent TheDealer(float balance) {
  Opponent dealer;
  dealer.name = "The Dealer";
  dealer.firstName = "him";
  dealer.stopTotal = 9;
  dealer.balance = balance;
  dealer.startBalance = balance;
  return dealer;
}

void SetDealerOpponent(Door& door) {
  Game& game = door.session.Game;
  game.opponent = TheDealer(DealerBalance(game.callerBalance));
}

void ShowOpponentList(Door& door) {
  Section guard(door, location::kVisit);
  const Game& game = door.session.Game;
  ClearScreen(door);
  // Entries are decoded as they are shown, so the first page comes after one chunk of the
  // file, and a list the caller stops reads no further.
  auto file = OpenPlayerFile(door.files());

  SelectColour(door, Colour::Cyan);
  PutNewLine(door, " User number, name and score.            User number, name and score.");
  SelectColour(door, Colour::Magenta);
  PutNewLine(door, std::string(kColumnWidth, '-') + "+" + std::string(kColumnWidth, '-'));

  const std::string dealerNumber = "  0. ";
  const std::string dealerName = "The Dealer  ";
  ShowInColour(door, Colour::White, dealerNumber);
  ShowInColour(door, Colour::Red, dealerName);
  ShowInColour(door, Colour::Yellow,
               FitField("$" + FormatNumberBare(DealerBalance(game.callerBalance)),
                        kColumnWidth - dealerNumber.size() - dealerName.size()));
  ShowInColour(door, Colour::Magenta, "|");
  bool leftColumn = false;  // where the next entry goes; The Dealer took the first left one

  int counter = kListStartCount;
  door.paging.NonStop = false;
  ScanPlayers(*file, [&](int r, std::string_view bytes) {
    if (r == game.callerRecordNumber) return true;
    ShowStoredEntry(door, r, DecodePlayer(bytes));
    if (leftColumn) {
      ShowInColour(door, Colour::Magenta, "|");
    } else {
      PutNewLine(door);
    }
    leftColumn = !leftColumn;
    if (++counter >= kListPauseCount && !door.paging.NonStop) {
      counter = 0;
      OpponentListPause(door);
      if (door.paging.StopRequested) return false;
    }
    return true;
  });
  door.paging.NonStop = false;
  door.paging.StopRequested = false;
  if (!leftColumn) PutNewLine(door);  // a row left open by a left-column entry
  PutNewLine(door);
}

void ChooseOpponent(Door& door) {
  Section guard(door, location::kVisit);
  Game& game = door.session.Game;
  for (;;) {
    if (game.callerPlaysOthers == "n") {
      SetDealerOpponent(door);
      return;
    }
    ShowOpponentList(door);
    ShowTimeLeftTag(door);
    ShowInColour(door, Colour::Blue, "Choose your opponent's number ");
    ShowDefaultChoice(door);
    SelectColour(door, Colour::Blue);
    const double n = RoundDown(ReadNumber(ReadReply(door, "=0? ")));
    if (!(n > 0)) {
      SetDealerOpponent(door);
      return;
    }
    if (n == game.callerRecordNumber) {
      RedLineAndPause(door, "You can't play against yourself! Choose another player.");
      continue;
    }
    if (n > WholePlayerCount(door)) {
      RedLineAndPause(door, "That is not a valid opponent's number!");
      continue;
    }
    const int r = static_cast<int>(n);
    const PlayerRecord record = ReadPlayer(door, r);
    if (record.playsOthers == "n") {
      RedLineAndPause(door, "The opponent number you picked is not playing live users!");
      continue;
    }
    if (record.balance <= 0) {
      RedLineAndPause(door, "The opponent you chose cannot match any of your bets!");
      continue;
    }
    LoadStoredOpponent(door, r, record);
    return;
  }
}

}  // namespace zendaro
