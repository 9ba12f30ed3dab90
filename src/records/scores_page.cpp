#include "records/scores_page.h"

#include "env/clock.h"
#include "env/files.h"
#include "formats/scores_page.h"
#include "records/game_log.h"

namespace zendaro {
namespace {

constexpr size_t kPagePlaces = 10;

}  // namespace

void WriteScoresPage(Files& files, Clock& clock, const RankingTable& table,
                     const ScoresPageTarget& target) {
  ScoresPageContent content;
  content.boardName = target.boardName;
  content.doorName = target.doorName;
  // The places there are players for: the bulletins' fixed ten lines with empty names mean
  // nothing on a web page.
  for (size_t place = 1; place <= kPagePlaces && place <= table.size(); ++place) {
    const RankingEntry entry = RankingPlace(table, place);
    content.places.push_back({entry.name, entry.balance});
  }
  content.games = GameLog(files, clock).Last(kPageGames);
  content.made = clock.Now();
  files.ReplaceWhole(target.path, ScoresPageHtml(content));
}

}  // namespace zendaro
