#include "records/bulletins.h"

#include "base/colours.h"
#include "base/text.h"

namespace zendaro {
namespace {

constexpr int kBulletinPlaces = 10;
const std::string kRule(79, '_');
// The colour bulletin starts on a clear screen.
constexpr const char* kAnsiClearScreen = "\x1b[2J";

std::string BulletinText(const RankingTable& table, const std::string& doorName, bool colour) {
  auto esc = [colour](Colour c) { return colour ? AnsiColour(c) : std::string(); };
  const std::string end = "\r\n";
  const std::string title =
      "Top ten players and scores for " + doorName + " (from highest to lowest)";
  std::string text;
  if (colour) text += kAnsiClearScreen + end;
  for (int i = 0; i < 2; ++i) text += esc(Colour::DarkBlue) + kRule + end;
  text += end;
  text += esc(Colour::Red) + CentringIndent(title) + title + end;
  for (int i = 0; i < 2; ++i) text += esc(Colour::DarkBlue) + kRule + end;
  text += end;
  for (int place = 1; place <= kBulletinPlaces; ++place) {
    const RankingEntry entry = RankingPlace(table, static_cast<size_t>(place));
    text += esc(Colour::Cyan) + PlaceNumberText(place) + esc(Colour::White) + entry.name + "  " +
            esc(Colour::Magenta) + NameDots(entry.name) + esc(Colour::Green) + "  $" +
            FormatNumberBare(entry.balance) + end;
  }
  return text;
}

}  // namespace

bool BulletinsConfigured(const std::string& path) {
  return !path.empty() && path != "none";
}

void WriteBulletins(Files& files, const RankingTable& table, const std::string& path,
                    const std::string& doorName) {
  // Nodes finishing at the same moment each post a whole bulletin; the BBS never shows one
  // torn between two of them, nor an emptied one after a full disk.
  files.ReplaceWhole(path + "g", BulletinText(table, doorName, true));
  files.ReplaceWhole(path, BulletinText(table, doorName, false));
}

void PostTopTen(Files& files, Clock& clock, const RankingTable& table,
                const std::string& bulletinPath, const ScoresPageTarget& page) {
  if (BulletinsConfigured(bulletinPath)) WriteBulletins(files, table, bulletinPath, page.doorName);
  // The web page follows the bulletins, and is written for a board that posts none.
  if (page.configured()) WriteScoresPage(files, clock, table, page);
}

}  // namespace zendaro
