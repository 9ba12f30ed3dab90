#pragma once
// The scores page of the ScoresPage setting, written beside the bulletins: the board's name,
// the top ten of a ranking, the newest games of the log and when it was made.
#include <string>

#include "env/clock.h"
#include "env/files.h"
#include "records/rankings.h"

namespace zendaro {

// How many of the newest games the page shows.
constexpr size_t kPageGames = 20;

// Where the page goes and the names it carries.
struct ScoresPageTarget {
  std::string path;       // the ScoresPage setting; empty: no page
  std::string boardName;  // the BbsName setting
  std::string doorName;
  bool configured() const { return !path.empty(); }
};

// Replaces the page at `target.path` as a whole, like a bulletin, dated by `clock`. A failure
// to read the log or write the page is thrown as the files throw it.
void WriteScoresPage(Files& files, Clock& clock, const RankingTable& table,
                     const ScoresPageTarget& target);

}  // namespace zendaro
