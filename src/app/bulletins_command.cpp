#include "app/bulletins_command.h"

#include <optional>

#include "base/failure.h"
#include "env/files.h"
#include "records/player_file.h"
#include "records/rankings.h"
#include "visit/startup.h"

namespace zendaro {

int RunBulletinsCommand(Door& door, const std::vector<std::string>& operands, std::ostream& out,
                        std::ostream& err) {
  if (!operands.empty()) {
    err << "zendaro: --bulletins takes no arguments\n";
    return 1;
  }
  // The file being worked on when a failure comes, for the SysOp's line.
  std::string working = kSettingsFileName;
  try {
    std::string text;
    try {
      text = ReadWholeFile(door.files(), kSettingsFileName);
    } catch (const DoorFailure& failure) {
      if (failure.code != kFileNotFound) throw;
    }
    door.settings = ParseSettings(text);
    for (const std::string& note : door.settings.notes) err << "zendaro: " << note << '\n';
    working = "ZENDARO";
    ReadConfiguration(door);
    door.session.StakeMode = StakeMode::kScore;
    // The titles of the bulletins and the page name the door, as a visit's start-up sets it.
    door.session.DoorName = kDoorName;
    if (!TopTenConfigured(door)) {
      err << "zendaro: ZENDARO names no bulletin (its first line is none) and ZENDARO.INI no "
             "ScoresPage: nothing to write\n";
      return 1;
    }
    working = kPlayerFileName;
    // A node makes the player file when its first player enrols; this command never does.
    door.files().Open(kPlayerFileName, OpenMode::kRead);
    const RankingTable table = LoadRankingTable(door);
    working = "the bulletins";
    WriteTopTen(door, table);
  } catch (const DoorFailure& failure) {
    err << "zendaro: " << (failure.subject.empty() ? working : failure.subject) << ": "
        << MeaningOfFailure(failure.code) << " (failure " << failure.code << ")";
    if (failure.code == kFileNotFound) err << "; run zendaro --bulletins in the door directory";
    err << '\n';
    return 1;
  }
  const std::string& path = door.session.BulletinPath;
  if (path != "none" && !path.empty()) out << "Wrote " << path << "g and " << path << '\n';
  if (!door.settings.ScoresPage.empty()) out << "Wrote " << door.settings.ScoresPage << '\n';
  return 0;
}

}  // namespace zendaro
