#pragma once
// The state of the visit that more than one part of the door reads or writes. Field names
// are the door's own vocabulary; at program start numbers are 0, flags false, texts empty.
#include <string>

#include "door/game.h"
#include "formats/drop_file.h"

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
  std::string ConnectSpeed, DataBits;
  bool PortOpen = false;
  // Files and configuration.
  std::string DropFilePath;
  ::zendaro::DropFile DropFile;
  bool DropFileRead = false;  // DropFile holds a record read at start-up
  bool NetworkMode = false;
  std::string BulletinPath;
  bool OfferTimeStakes = false, RequirePlayable = false;
  // The game.
  ::zendaro::StakeMode StakeMode = ::zendaro::StakeMode::kScore;
  ::zendaro::Game Game;
  std::string ListFromDate;
};

}  // namespace zendaro
