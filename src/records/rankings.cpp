#include "records/rankings.h"

#include <utility>

#include "base/locations.h"
#include "base/text.h"
#include "console/output.h"
#include "console/paging.h"
#include "console/prompts.h"
#include "env/files.h"
#include "records/journal.h"
#include "records/player_file.h"
#include "records/scores_page.h"

namespace zendaro {
namespace {

constexpr size_t kNameColumn = 36;  // the dots fill a name out to this width
constexpr int kBulletinPlaces = 10;
const std::string kRule(79, '_');
// The colour bulletin starts on a clear screen.
constexpr const char* kAnsiClearScreen = "\x1b[2J";

std::string Dots(const std::string& name) {
  return std::string(name.size() < kNameColumn ? kNameColumn - name.size() : 0, '.');
}

// Keeps the place numbers ending in one column: up to 9, up to 99, from 100 on.
std::string PlacePad(int place) {
  if (place <= 9) return "  ";
  if (place <= 99) return " ";
  return "";
}

void DoubleRule(Door& door) {
  SelectColour(door, Colour::DarkBlue);
  PutNewLine(door, kRule);
  SelectColour(door, Colour::DarkBlue);
  PutNewLine(door, kRule);
  PutNewLine(door);
}

std::string BulletinText(Door& door, const RankingTable& table, bool colour) {
  auto esc = [colour](Colour c) { return colour ? AnsiColour(c) : std::string(); };
  const std::string end = "\r\n";
  const std::string title =
      "Top ten players and scores for " + door.session.DoorName + " (from highest to lowest)";
  std::string text;
  if (colour) text += kAnsiClearScreen + end;
  for (int i = 0; i < 2; ++i) text += esc(Colour::DarkBlue) + kRule + end;
  text += end;
  text += esc(Colour::Red) + CentreNext(door, title) + title + end;
  for (int i = 0; i < 2; ++i) text += esc(Colour::DarkBlue) + kRule + end;
  text += end;
  for (int place = 1; place <= kBulletinPlaces; ++place) {
    const RankingEntry entry = RankingPlace(table, static_cast<size_t>(place));
    text += esc(Colour::Cyan) + PlacePad(place) + FormatNumber(static_cast<float>(place)) + ". " +
            esc(Colour::White) + entry.name + "  " + esc(Colour::Magenta) + Dots(entry.name) +
            esc(Colour::Green) + "  $" + FormatNumberBare(entry.balance) + end;
  }
  return text;
}

void WriteBulletinFile(Door& door, const RankingTable& table, const std::string& path,
                       bool colour) {
  // Nodes finishing at the same moment each post a whole bulletin; the BBS never shows one
  // torn between two of them, nor an emptied one after a full disk.
  door.files().ReplaceWhole(path, BulletinText(door, table, colour));
}

}  // namespace

// No bulletin path at all is taken as none configured: writing a stray file named "g" and
// then failing on the empty name would help nobody.
bool BulletinsConfigured(const Session& s) {
  return !s.BulletinPath.empty() && s.BulletinPath != "none";
}

namespace {

}  // namespace

void SortRankingTable(std::vector<RankingKey>& keys) {
  // The gaps 2^k - 1 down to 1. At each gap the exchange passes, repeated until nothing
  // moves, leave every chain i, i + gap, i + 2 gap, ... sorted highest first with equal
  // balances in the order they came in (an exchange only ever swaps neighbours of the chain
  // that are out of order): that is exactly a stable sort of each chain, which an insertion
  // sort per chain does in far fewer steps. Across chains, equal balances may still pass
  // each other, and the board shows that order, so the gaps stay as they are.
  const size_t n = keys.size();
  size_t gap = 1;
  while (n >= gap) gap *= 2;
  while (gap > 1) {
    gap = (gap - 1) / 2;
    for (size_t i = gap; i < n; ++i) {
      const RankingKey key = keys[i];
      size_t j = i;
      for (; j >= gap && keys[j - gap].balance < key.balance; j -= gap) keys[j] = keys[j - gap];
      keys[j] = key;
    }
  }
}

RankingTable LoadRankingTable(Door& door) {
  Section guard(door, location::kVisit);
  RankingTable table;
  table.file = OpenPlayerFile(door);
  table.keys.reserve(static_cast<size_t>(table.file->Length() / kPlayerRecordSize));
  ScanPlayers(*table.file, [&](int number, std::string_view bytes) {
    table.keys.push_back({DecodeBalance(bytes), static_cast<uint32_t>(number - 1)});
    return true;
  });
  SortRankingTable(table.keys);
  return table;
}

RankingEntry RankingPlace(const RankingTable& table, size_t place) {
  if (place < 1 || place > table.keys.size()) return RankingEntry{};
  const RankingKey& key = table.keys[place - 1];
  const std::string bytes =
      table.file->ReadAt(static_cast<uint64_t>(key.record) * kPlayerRecordSize, kPlayerRecordSize);
  // The record was whole when the table was read; cut off since, its name is gone with it.
  if (bytes.size() != static_cast<size_t>(kPlayerRecordSize)) throw DoorFailure(kInputPastEnd);
  return RankingEntry{BoardName(bytes), key.balance};
}

RankingTable RankPlayers(Door& door) {
  Section guard(door, location::kVisit);
  PutNewLine(door);
  SelectColour(door, Colour::Cyan);
  PutNewLine(door, "Ranking users ...");
  PutNewLine(door);
  // A long player file takes a while to read and sort: the caller is told first.
  FlushOutput(door);
  RankingTable table = LoadRankingTable(door);
  std::string reply = AskQuestion(
      door, true, {{Colour::Yellow, "Do you want to see the players' rankings "}}, "=yes? ");
  if (reply != "n") ShowRankings(door, table);
  return table;
}

void ShowRankings(Door& door, const RankingTable& table) {
  Section guard(door, location::kVisit);
  ClearScreen(door);
  DoubleRule(door);
  SelectColour(door, Colour::Red);
  PutCentredLine(
      door, "All players and scores for " + door.session.DoorName + " (from highest to lowest)");
  DoubleRule(door);
  // The heading's seven lines count toward the first page. NonStop is not reset: a caller
  // who chose non-stop earlier sees the ranking without pauses.
  door.paging.LinesShown = 7;
  const size_t count = table.size();
  for (size_t k = 0; k < count; ++k) {
    const int place = static_cast<int>(k + 1);
    const RankingEntry entry = RankingPlace(table, k + 1);
    ++door.paging.LinesShown;
    ShowPieces(door,
               {{Colour::Cyan, PlacePad(place) + FormatNumber(static_cast<float>(place)) + ". "},
                {Colour::White, entry.name + "  "},
                {Colour::Magenta, Dots(entry.name)},
                {Colour::Green, "  $" + FormatNumberBare(entry.balance)}},
               LineEnd::kNewLine);
    if (PageLineShown(door)) return;
  }
  WaitForEnter(door);
}

void ClosingScreen(Door& door, const RankingTable& table) {
  Section guard(door, location::kVisit);
  const Session& s = door.session;
  ClearScreen(door);
  SelectColour(door, Colour::Cyan);
  PutCentredLine(door, s.DoorName + " " + s.DoorVersion);
  SelectColour(door, Colour::Red);
  PutCentredLine(door, "Zendaro Multi-Player Door");
  SelectColour(door, Colour::Yellow);
  PutCentredLine(door, "Brought to you by " + s.MakerName + " Software");
  PutNewLine(door);
  if (s.StakeMode == StakeMode::kScore) {
    if (BulletinsConfigured(s)) {
      SelectColour(door, Colour::Magenta);
      PutCentredLine(door, "Updating bulletins with the latest top ten scores ...");
      FlushOutput(door);
    }
    WriteTopTen(door, table);
  }
  PutNewLine(door);
  PutNewLine(door);
}

bool TopTenConfigured(const Door& door) {
  return BulletinsConfigured(door.session) || ScoresPageConfigured(door);
}

void WriteTopTen(Door& door, const RankingTable& table) {
  Section guard(door, location::kVisit);
  door.topTenWritten = true;
  if (BulletinsConfigured(door.session)) WriteBulletins(door, table);
  // The web page follows the bulletins, and is written for a board that posts none.
  if (ScoresPageConfigured(door)) WriteScoresPage(door, table);
}

void RewriteTopTen(Door& door) {
  Section guard(door, location::kVisit);
  if (!TopTenConfigured(door)) {
    door.topTenWritten = true;
    return;
  }
  WriteTopTen(door, LoadRankingTable(door));
}

void WriteBulletins(Door& door, const RankingTable& table) {
  WriteBulletinsTo(door, table, door.session.BulletinPath);
  // The game's journal stayed for these; they are in, so its last write is done.
  FinishPendingJournal(door);
}

void WriteBulletinsTo(Door& door, const RankingTable& table, const std::string& path) {
  Section guard(door, location::kVisit);
  WriteBulletinFile(door, table, path + "g", true);
  WriteBulletinFile(door, table, path, false);
}

}  // namespace zendaro
