#include "app/bulletins_command.h"

#include <optional>

#include "base/failure.h"
#include "door/session.h"
#include "formats/settings_file.h"
#include "records/bulletins.h"
#include "records/player_file.h"
#include "visit/startup.h"

namespace zendaro {

int RunBulletinsCommand(Files& files, Clock& clock, const std::vector<std::string>& operands,
                        std::ostream& out, std::ostream& err) {
  if (!operands.empty()) {
    err << "zendaro: --bulletins takes no arguments\n";
    return 1;
  }
  // The file being worked on when a failure comes, for the SysOp's line.
  std::string working = kSettingsFileName;
  std::string bulletinPath;
  ScoresPageTarget page;
  try {
    std::string text;
    try {
      text = ReadWholeFile(files, kSettingsFileName);
    } catch (const DoorFailure& failure) {
      if (failure.code != kFileNotFound) throw;
    }
    const Settings settings = ParseSettings(text);
    for (const std::string& note : settings.notes) err << "zendaro: " << note << '\n';
    working = "ZENDARO";
    bulletinPath = ReadDoorConfiguration(files).bulletinPath;
    // The titles of the bulletins and the page name the door, as a visit's start-up sets it.
    page = {settings.ScoresPage, settings.BbsName, kDoorName};
    if (!BulletinsConfigured(bulletinPath) && !page.configured()) {
      err << "zendaro: ZENDARO names no bulletin (its first line is none) and ZENDARO.INI no "
             "ScoresPage: nothing to write\n";
      return 1;
    }
    working = kPlayerFileName;
    // A node makes the player file when its first player enrols; this command never does.
    files.Open(kPlayerFileName, OpenMode::kRead);
    const RankingTable table = LoadRankingTable(files);
    working = "the bulletins";
    PostTopTen(files, clock, table, bulletinPath, page);
  } catch (const DoorFailure& failure) {
    err << "zendaro: " << (failure.subject.empty() ? working : failure.subject) << ": "
        << MeaningOfFailure(failure.code) << " (failure " << failure.code << ")";
    if (failure.code == kFileNotFound) err << "; run zendaro --bulletins in the door directory";
    err << '\n';
    return 1;
  }
  if (BulletinsConfigured(bulletinPath))
    out << "Wrote " << bulletinPath << "g and " << bulletinPath << '\n';
  if (page.configured()) out << "Wrote " << page.path << '\n';
  return 0;
}

}  // namespace zendaro
