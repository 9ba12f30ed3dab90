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
  // Constant after start-up: who, where and how, from the drop file, the configuration and
  // the command line.
  std::string DoorName, DoorVersion, MakerName;
  std::string CallerFirstName, CallerLastName, CallerName, LogonTime;
  bool LocalMode = false, GraphicsOn = false;
  std::string EnterKeyText, PortName;
  std::string ConnectSpeed;
  int DataBits = 8;  // 7 or 8, as the caller's line is opened
  // The BBS node the caller is on (0 when the drop file names none).
  int NodeNumber = 0;
  std::string DropFilePath;
  // DOOR32.SYS and DOOR.SYS fill the fields of DropFile that they have (flags, speeds); they
  // are never written back.
  ::zendaro::DropFileKind DropFileKind = ::zendaro::DropFileKind::kPcBoard;
  bool DropFileRead = false;  // the drop file (of any kind) has been read at start-up
  // The caller's record number in the host's user file, from DOOR32.SYS or DOOR.SYS (the
  // PCBOARD.SYS record holds its own); nullopt when the file gives none.
  std::optional<int> UserRecordNumber;
  bool NetworkMode = false;
  std::string BulletinPath;
  bool OfferTimeStakes = false, RequirePlayable = false;

  // All visit long, changed by the clock, a chat and the SysOp's keys. Clock readings are
  // seconds since midnight.
  float SecondsLeft = 0;
  double LastTick = 0;
  float CreditMinutes = 0;
  bool DisplayOn = false;
  // As read, with the flags the SysOp's keys toggle; handed back to the BBS at the end.
  ::zendaro::DropFile DropFile;

  // Per game: the stakes chosen, the game, and the date the results listing starts from.
  ::zendaro::StakeMode StakeMode = ::zendaro::StakeMode::kScore;
  ::zendaro::Game Game;
  std::string ListFromDate;
};

}  // namespace zendaro
