#include "records/scores_page.h"

#include "env/clock.h"
#include "env/files.h"
#include "formats/scores_page.h"
#include "records/game_log.h"

namespace zendaro {

namespace {

constexpr size_t kPagePlaces = 10;

}  // namespace

bool ScoresPageConfigured(const Door& door) {
  return !door.settings.ScoresPage.empty();
}

void WriteScoresPage(Door& door, const RankingTable& table) {
  Section guard(door, location::kVisit);
  ScoresPageContent content;
  content.boardName = door.settings.BbsName;
  content.doorName = door.session.DoorName;
  // The places there are players for: the bulletins' fixed ten lines with empty names mean
  // nothing on a web page.
  for (size_t place = 1; place <= kPagePlaces && place <= table.size(); ++place) {
    const RankingEntry entry = RankingPlace(table, place);
    content.places.push_back({entry.name, entry.balance});
  }
  content.games = LastGames(door, kPageGames);
  content.made = door.clock().Now();
  door.files().ReplaceWhole(door.settings.ScoresPage, ScoresPageHtml(content));
}

}  // namespace zendaro
