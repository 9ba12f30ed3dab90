#pragma once
// The state of the visit that more than one part of the door reads or writes. Field names
// are the door's own vocabulary; at program start numbers are 0, flags false, texts empty.
#include <optional>
#include <string>

#include "door/game.h"
#include "formats/drop_file.h"
#include "formats/drop_file_kind.h"

namespace zendaro {

// The door's identity, as the visit shows it and --version prints it.
constexpr const char* kDoorName = "Zendaro";
constexpr const char* kDoorVersion = "1.0";

enum class StakeMode { kScore, kTime };

struct Session {
  // Door identity.
  std::string DoorName, DoorVersion, MakerName;
  // The caller.
  std::string CallerFirstName, CallerLastName, CallerName, LogonTime;
  // Time. Clock readings are seconds since midnight.
  float SecondsLeft = 0;
  double LastTick = 0;
  float CreditMinutes = 0;
  // Line and display.
  bool LocalMode = false, DisplayOn = false, GraphicsOn = false;
  std::string EnterKeyText, PortName;
  std::string ConnectSpeed;
  int DataBits = 8;  // 7 or 8, as the caller's line is opened
  // The BBS node the caller is on (0 when the drop file names none).
  int NodeNumber = 0;
  // Files and configuration.
  std::string DropFilePath;
  ::zendaro::DropFile DropFile;
  bool DropFileRead = false;  // the drop file (of any kind) has been read at start-up
  // DOOR32.SYS and DOOR.SYS fill the fields of DropFile that they have (flags, speeds); they
  // are never written back.
  ::zendaro::DropFileKind DropFileKind = ::zendaro::DropFileKind::kPcBoard;
  // The caller's record number in the host's user file, from DOOR32.SYS or DOOR.SYS (the
  // PCBOARD.SYS record holds its own); nullopt when the file gives none.
  std::optional<int> UserRecordNumber;
  bool NetworkMode = false;
  std::string BulletinPath;
  bool OfferTimeStakes = false, RequirePlayable = false;
  // The game.
  ::zendaro::StakeMode StakeMode = ::zendaro::StakeMode::kScore;
  ::zendaro::Game Game;
  std::string ListFromDate;
};

}  // namespace zendaro
