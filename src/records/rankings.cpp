#include "records/rankings.h"

#include <utility>

#include "base/text.h"
#include "console/output.h"
#include "console/paging.h"
#include "console/prompts.h"
#include "records/player_file.h"

namespace zendaro {
namespace {

constexpr int kRankingsLocation = 1;
constexpr size_t kNameColumn = 36;  // the dots fill a name out to this width
constexpr int kBulletinPlaces = 10;
const std::string kRule(79, '_');

// The board name of a record: both name fields with their spaces removed, one space between.
std::string BoardName(const PlayerRecord& record) {
  return RemoveSpaces(record.firstName) + " " + RemoveSpaces(record.lastName);
}

std::string Dots(const std::string& name) {
  return std::string(name.size() < kNameColumn ? kNameColumn - name.size() : 0, '.');
}

// Keeps the place numbers ending in one column: up to 9, up to 99, from 100 on.
std::string PlacePad(int place) {
  if (place <= 9) return "  ";
  if (place <= 99) return " ";
  return "";
}

// Whole records only: a torn last record is not a player.
RankingTable LoadRankingTable(Door& door) {
  RankingTable table;
  for (const PlayerRecord& record : ReadAllPlayers(door))
    table.push_back({BoardName(record), record.balance});
  return table;
}

void DoubleRule(Door& door) {
  SelectColour(door, Colour::DarkBlue);
  PutNewLine(door, kRule);
  SelectColour(door, Colour::DarkBlue);
  PutNewLine(door, kRule);
  PutNewLine(door);
}

std::string BulletinText(Door& door, const RankingTable& table, bool colour) {
  auto esc = [colour](const char* sequence) {
    return colour ? "\x1b" + std::string(sequence) : std::string();
  };
  const std::string end = "\r\n";
  const std::string title =
      "Top ten players and scores for " + door.session.DoorName + " (from highest to lowest)";
  std::string text;
  if (colour) text += esc("[2J") + end;
  for (int i = 0; i < 2; ++i) text += esc("[0;34m") + kRule + end;
  text += end;
  text += esc("[1;31m") + CentreNext(door, title) + title + end;
  for (int i = 0; i < 2; ++i) text += esc("[0;34m") + kRule + end;
  text += end;
  for (int place = 1; place <= kBulletinPlaces; ++place) {
    const RankingEntry entry =
        static_cast<size_t>(place) <= table.size() ? table[place - 1] : RankingEntry{};
    text += esc("[1;36m") + PlacePad(place) + FormatNumber(static_cast<float>(place)) + ". " +
            esc("[1;37m") + entry.name + "  " + esc("[1;35m") + Dots(entry.name) + esc("[1;32m") +
            "  $" + FormatNumberBare(entry.balance) + end;
  }
  return text;
}

void WriteBulletinFile(Door& door, const RankingTable& table, const std::string& path,
                       bool colour) {
  const std::string text = BulletinText(door, table, colour);
  auto file = door.files().Open(path, OpenMode::kReplace);
  file->WriteAt(0, text);
}

// No bulletin path at all is taken as none configured: writing a stray file named "g" and
// then failing on the empty name would help nobody.
bool BulletinsConfigured(const Session& s) {
  return !s.BulletinPath.empty() && s.BulletinPath != "none";
}

}  // namespace

void SortRankingTable(RankingTable& table) {
  // Indexes as the procedure counts them, from 1; entry k lives at table[k - 1].
  const size_t n = table.size();
  size_t gap = 1;
  while (n >= gap) gap *= 2;
  while (gap > 1) {
    gap = (gap - 1) / 2;
    bool exchanged = true;
    while (exchanged) {
      exchanged = false;
      for (size_t i = 1; i + gap <= n; ++i) {
        RankingEntry& a = table[i - 1];
        RankingEntry& b = table[i - 1 + gap];
        if (a.balance < b.balance) {
          std::swap(a, b);
          exchanged = true;
        }
      }
    }
  }
}

RankingTable RankPlayers(Door& door) {
  Section guard(door, kRankingsLocation);
  PutNewLine(door);
  SelectColour(door, Colour::Cyan);
  PutNewLine(door, "Ranking users ...");
  PutNewLine(door);
  RankingTable table = LoadRankingTable(door);
  SortRankingTable(table);
  std::string reply = AskQuestion(
      door, true, {{Colour::Yellow, "Do you want to see the players' rankings "}}, "=yes? ");
  if (reply != "n") ShowRankings(door, table);
  return table;
}

void ShowRankings(Door& door, const RankingTable& table) {
  Section guard(door, kRankingsLocation);
  ClearScreen(door);
  int lines = 7;
  DoubleRule(door);
  SelectColour(door, Colour::Red);
  PutCentredLine(
      door, "All players and scores for " + door.session.DoorName + " (from highest to lowest)");
  DoubleRule(door);
  for (size_t k = 0; k < table.size(); ++k) {
    const int place = static_cast<int>(k + 1);
    const RankingEntry& entry = table[k];
    ++lines;
    SelectColour(door, Colour::Cyan);
    PutText(door, PlacePad(place) + FormatNumber(static_cast<float>(place)) + ". ");
    SelectColour(door, Colour::White);
    PutText(door, entry.name + "  ");
    SelectColour(door, Colour::Magenta);
    PutText(door, Dots(entry.name));
    SelectColour(door, Colour::Green);
    PutNewLine(door, "  $" + FormatNumberBare(entry.balance));
    if (!door.paging.NonStop && lines == 22) {
      MorePrompt(door);
      lines = 0;
      if (door.paging.StopRequested) {
        door.paging.StopRequested = false;
        return;
      }
    }
  }
  WaitForEnter(door);
}

void ClosingScreen(Door& door, const RankingTable& table) {
  Section guard(door, kRankingsLocation);
  const Session& s = door.session;
  ClearScreen(door);
  SelectColour(door, Colour::Cyan);
  PutCentredLine(door, s.DoorName + " " + s.DoorVersion);
  SelectColour(door, Colour::Red);
  PutCentredLine(door, "Zendaro Multi-Player Door");
  SelectColour(door, Colour::Yellow);
  PutCentredLine(door, "Brought to you by " + s.MakerName + " Software");
  PutNewLine(door);
  if (BulletinsConfigured(s) && s.StakeMode == StakeMode::kScore) {
    SelectColour(door, Colour::Magenta);
    PutCentredLine(door, "Updating bulletins with the latest top ten scores ...");
    WriteBulletins(door, table);
  }
  PutNewLine(door);
  PutNewLine(door);
}

void WriteBulletins(Door& door, const RankingTable& table) {
  Section guard(door, kRankingsLocation);
  const std::string& path = door.session.BulletinPath;
  WriteBulletinFile(door, table, path + "g", true);
  WriteBulletinFile(door, table, path, false);
}

}  // namespace zendaro
