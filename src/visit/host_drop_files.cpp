#include "visit/host_drop_files.h"

#include "base/text.h"
#include "env/clock.h"
#include "env/line.h"
#include "formats/text_lines.h"

namespace zendaro {

namespace {

// The widths of PCBOARD.SYS's name fields: a long name is cut where that file would cut it.
constexpr size_t kFirstNameWidth = 15;
constexpr size_t kFullNameWidth = 25;

std::string Flag(bool on) {
  return std::string(on ? kFlagOn : kFlagOff);
}

// The name fields PCBOARD.SYS would hold for this caller.
void TakeFullName(Door& door, const std::string& name) {
  const std::string full = FitField(UpperCase(name), kFullNameWidth);
  const std::string first = full.substr(0, full.find(' '));
  TakeCallerNames(door, FitField(first, kFirstNameWidth), full);
}

// What neither file has.
void TakeCommonDefaults(Door& door) {
  Session& s = door.session;
  s.CreditMinutes = 0;
  s.LogonTime = HourMinuteText(door.clock().Now());
  s.DisplayOn = true;
  s.DropFile.displayFlag = Flag(true);
  s.DropFile.PrinterFlag = Flag(false);
  s.DropFile.PageBellFlag = Flag(false);
  s.DropFile.errorCorrected = Flag(false);
  s.OfferTimeStakes = false;
  s.DropFileRead = true;
}

void TakeGraphics(Door& door, bool ansi, bool sevenBits) {
  Session& s = door.session;
  s.GraphicsOn = ansi;
  s.DataBits = sevenBits ? 7 : 8;
  s.DropFile.graphicsMode = ansi ? "Y" : (sevenBits ? "7" : "N");
}

}  // namespace

void TakeCallerNames(Door& door, const std::string& firstNameField,
                     const std::string& fullNameField) {
  Session& s = door.session;
  // Hosts differ in how they case names; the visit uses the first name in capitals so that
  // the same caller is the same player whichever host wrote the file.
  s.CallerFirstName = UpperCase(TrimRight(firstNameField));
  // The filling spaces count: a one-word name has a space after it unless it fills the field.
  size_t space = fullNameField.find(' ');
  s.CallerLastName =
      TrimRight(space == std::string::npos ? fullNameField : fullNameField.substr(space + 1));
  bool sysOp = fullNameField.rfind("SYSOP", 0) == 0;
  if (!sysOp) {
    std::string& last = s.CallerLastName;
    last = LowerCase(last);
    if (!last.empty() && last[0] >= 'a' && last[0] <= 'z')
      last[0] = static_cast<char>(last[0] - 32);
  }
  s.EnterKeyText = s.GraphicsOn ? std::string(" <\xC4\xC4\xD9 ") : std::string(" Enter ");
  s.CallerName = sysOp ? s.CallerFirstName : s.CallerFirstName + " " + s.CallerLastName;
}

// What every host file gives alike: the minutes left, the node and the caller's record.
template <typename HostFile>
void TakeCommonFields(Door& door, const HostFile& file) {
  Session& s = door.session;
  TakeCommonDefaults(door);
  s.SecondsLeft = static_cast<float>(file.minutesLeft) * 60.0f;
  s.NodeNumber = file.node;
  s.UserRecordNumber = file.recordNumber;
}

// A host that runs the door on its own standard input and output writes the handle -1 (or a
// number it never handed over): with a stdio line set up for COM1, that is where the caller is.
bool CallerOnStandardStreams(const Door& door, const Door32Sys& file) {
  if (file.commType == Door32Sys::CommType::kUnknown) return false;
  const std::optional<int> handle = HostFileNumber(file.handle);
  if (handle == -1) return true;
  const LineOpener* opener = door.platform.lineOpener;
  return handle && opener && !opener->IsHandedOver(*handle) && door.settings.com1 == "stdio";
}

void TakeDoor32Sys(Door& door, const Door32Sys& file) {
  Session& s = door.session;
  TakeCommonFields(door, file);
  if (door.settings.BbsName.empty()) door.settings.BbsName = file.bbsId;
  TakeGraphics(door, file.emulation >= 1, false);
  s.DropFile.connectSpeed = file.connectSpeed;
  s.DropFile.dteSpeed = file.connectSpeed;
  if (CallerOnStandardStreams(door, file)) {
    door.lineWhere = "stdio";
  } else if (file.commType == Door32Sys::CommType::kLocal) {
    s.DropFile.connectSpeed = "Local";
  } else if (file.commType != Door32Sys::CommType::kUnknown) {
    // The host hands the caller over already connected: the descriptor is the line.
    door.lineWhere = "fd:" + file.handle;
  }
  s.PortName = file.commTypeText;
  TakeFullName(door, file.realName.empty() ? file.alias : file.realName);
}

// "COM1:" picks the installation setting of COM1, as PCBOARD.SYS's port digit does; "COM0" is
// a local visit.
void TakePort(Door& door, const std::string& written, const std::string& speed) {
  Session& s = door.session;
  std::string port = UpperCase(RemoveSpaces(written));
  if (!port.empty() && port.back() == ':') port.pop_back();
  s.PortName = port + ":";
  s.DropFile.connectSpeed = port == "COM0" ? "Local" : speed;
  s.DropFile.dteSpeed = speed;
}

void TakeDoorSys(Door& door, const DoorSys& file) {
  Session& s = door.session;
  TakeCommonFields(door, file);
  s.DisplayOn = file.displayOn;
  s.DropFile.displayFlag = Flag(file.displayOn);
  s.DropFile.PrinterFlag = Flag(file.printerOn);
  s.DropFile.PageBellFlag = Flag(file.pageBellOn);
  s.DropFile.errorCorrected = Flag(file.errorCorrected);
  if (!file.logonTime.empty()) s.LogonTime = file.logonTime;
  TakeGraphics(door, file.graphics == DoorSys::Graphics::kAnsi,
               file.graphics == DoorSys::Graphics::kSevenBit);
  TakePort(door, file.port, file.speed);
  TakeFullName(door, file.fullName);
}

void TakeDorInfoDef(Door& door, const DorInfoDef& file, int node) {
  Session& s = door.session;
  TakeCommonDefaults(door);
  s.SecondsLeft = static_cast<float>(file.minutesLeft) * 60.0f;
  s.NodeNumber = node;
  s.UserRecordNumber = std::nullopt;
  if (door.settings.BbsName.empty()) door.settings.BbsName = file.bbsName;
  TakeGraphics(door, file.graphics >= 1, file.sevenBits);
  TakePort(door, file.port, file.speed);
  TakeFullName(door, file.lastName.empty() ? file.firstName : file.firstName + " " + file.lastName);
}

void TakeChainTxt(Door& door, const ChainTxt& file) {
  Session& s = door.session;
  TakeCommonDefaults(door);
  s.SecondsLeft = static_cast<float>(file.secondsLeft);
  s.NodeNumber = file.node;
  s.UserRecordNumber = file.recordNumber;
  if (door.settings.BbsName.empty()) door.settings.BbsName = file.bbsName;
  TakeGraphics(door, file.ansi, false);
  TakePort(door, file.remote ? "COM" + std::to_string(file.comPort) : "COM0", file.speed);
  TakeFullName(door, file.realName.empty() ? file.alias : file.realName);
}

}  // namespace zendaro
