/*
 * Reads the player file into a ranking table, pages that table to the caller and posts it to the
 * bulletins and the scores page. RankPlayers loads the table and hands it back, so ClosingScreen
 * can post the same standings the caller was offered. RewriteTopTen and WriteDueBulletins are
 * given no table and load a fresh one. The posting paths share two marks on the door:
 * topTenWritten, set before posting begins, and pendingJournal, which is let go only after the
 * bulletins are written.
 */
#include "game/rankings.h"

#include <string>
#include <utility>

#include "base/locations.h"
#include "base/text.h"
#include "console/output.h"
#include "console/paging.h"
#include "console/prompts.h"
#include "game/visit_records.h"
#include "records/bulletins.h"
#include "records/scores_page.h"

namespace zendaro {
namespace {

const std::string kRule(79, '_');

// Takes three lines on the screen: two rules and a blank one. ShowRankings counts on this, so a
// line added here must be added to its count as well.
void DoubleRule(Door& door) {
  SelectColour(door, Colour::DarkBlue);
  PutNewLine(door, kRule);
  SelectColour(door, Colour::DarkBlue);
  PutNewLine(door, kRule);
  PutNewLine(door);
}

RankingTable LoadVisitRanking(Door& door) {
  Section guard(door, location::kVisit);
  return LoadRankingTable(door.files());
}

}  // namespace

RankingTable RankPlayers(Door& door) {
  Section guard(door, location::kVisit);
  PutNewLine(door);
  SelectColour(door, Colour::Cyan);
  PutNewLine(door, "Ranking users ...");
  PutNewLine(door);
  // A long player file takes a while to read and sort: the caller is told first.
  FlushOutput(door);
  RankingTable table = LoadVisitRanking(door);
  std::string reply = AskQuestion(
      door, true, {{Colour::Yellow, "Do you want to see the players' rankings "}}, "=yes? ");
  // Only "n" declines; whatever else comes back shows the list, in keeping with the "=yes?" of the
  // prompt.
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
    // Places start at 1 while k starts at 0, so k = 0 asks RankingPlace for place 1.
    const int place = static_cast<int>(k + 1);
    const RankingEntry entry = RankingPlace(table, k + 1);
    // The first entry brings the count to 8, the heading's seven lines and its own.
    ++door.paging.LinesShown;
    ShowPieces(door,
               {{Colour::Cyan, PlaceNumberText(place)},
                {Colour::White, entry.name + "  "},
                {Colour::Magenta, NameDots(entry.name)},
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
    // Only the message depends on the bulletins. WriteTopTen is called either way, because the
    // scores page may be configured without them.
    if (BulletinsConfigured(s.BulletinPath)) {
      SelectColour(door, Colour::Magenta);
      PutCentredLine(door, "Updating bulletins with the latest top ten scores ...");
      FlushOutput(door);
    }
    WriteTopTen(door, table);
  }
  PutNewLine(door);
  PutNewLine(door);
}

bool TopTenConfigured(Door& door) {
  return BulletinsConfigured(door.session.BulletinPath) || VisitScoresPage(door).configured();
}

void WriteTopTen(Door& door, const RankingTable& table) {
  Section guard(door, location::kVisit);
  door.topTenWritten = true;
  // A failure thrown by the bulletins leaves this function before the scores page is reached, so
  // the page is not written then.
  if (BulletinsConfigured(door.session.BulletinPath)) WriteBulletins(door, table);
  // The web page follows the bulletins, and is written for a board that posts none.
  const ScoresPageTarget page = VisitScoresPage(door);
  if (page.configured()) WriteScoresPage(door.files(), door.clock(), table, page);
}

void RewriteTopTen(Door& door) {
  Section guard(door, location::kVisit);
  // Tested before the player file is read, so a board that posts nothing is spared the loading and
  // sorting. The mark is set all the same, as WriteTopTen would have set it.
  if (!TopTenConfigured(door)) {
    door.topTenWritten = true;
    return;
  }
  WriteTopTen(door, LoadVisitRanking(door));
}

// The four-argument overload does the writing, so the call inside is no recursion. If it throws,
// FinishPendingJournal is not reached and the journal stays pending, which lets WriteDueBulletins
// try again.
void WriteBulletins(Door& door, const RankingTable& table) {
  {
    Section guard(door, location::kVisit);
    zendaro::WriteBulletins(door.files(), table, door.session.BulletinPath,
                            door.session.DoorName);
  }
  // The game's journal stayed for these; they are in, so its last write is done.
  FinishPendingJournal(door);
}

void WriteDueBulletins(Door& door) {
  if (!door.pendingJournal) return;
  // The ranking is loaded inside the guarded call, so a player file that cannot be read is
  // reported like a bulletin that cannot be written. The scores page is not posted from here.
  if (auto failure =
          CatchFailure(door, [&] { WriteBulletins(door, LoadVisitRanking(door)); })) {
    NoteOnStandardError(door, "zendaro: " + door.session.BulletinPath +
                                  ": bulletins not written (" + MeaningOfFailure(failure->code) +
                                  ", failure " + std::to_string(failure->code) +
                                  "); the next door writes them");
  }
}

}  // namespace zendaro
