#pragma once
// The top-ten bulletins: a colour one (the bulletin path + "g", ANSI) and a plain one (the
// path itself), rewritten whole from a ranking after a game for dollars.
#include <string>

#include "env/files.h"
#include "env/clock.h"
#include "records/rankings.h"
#include "records/scores_page.h"

namespace zendaro {

// A bulletin path is set and is not "none". No path at all is taken as none configured:
// writing a stray file named "g" and then failing on the empty name would help nobody.
bool BulletinsConfigured(const std::string& path);
// Rewrites the colour bulletin (`path` + "g") and then the plain one (`path`) with places 1
// to 10 of `table`, the title naming `doorName`; places beyond the table are empty. Each file
// is replaced whole (Files::ReplaceWhole).
void WriteBulletins(Files& files, const RankingTable& table, const std::string& path,
                    const std::string& doorName);
// The top ten of `table` posted everywhere it is asked for: the bulletins of `bulletinPath`
// when configured, then the scores page of `page` when configured, its door name in both.
void PostTopTen(Files& files, Clock& clock, const RankingTable& table,
                const std::string& bulletinPath, const ScoresPageTarget& page);

}  // namespace zendaro
