#include "visit/startup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/locations.h"
#include "base/text.h"
#include "console/carrier.h"
#include "console/output.h"
#include "env/clock.h"
#include "env/files.h"
#include "env/line.h"
#include "env/local_console.h"
#include "env/monitor.h"
#include "formats/chain_txt.h"
#include "formats/door32_sys.h"
#include "formats/door_sys.h"
#include "formats/dorinfo_def.h"
#include "game/visit_records.h"
#include "records/drop_file_finder.h"
#include "records/game_log.h"
#include "records/player_file.h"
#include "visit/charset_probe.h"
#include "visit/early_reports.h"
#include "visit/failure_handler.h"
#include "visit/host_drop_files.h"
#include "visit/session_drop_file.h"
#include "visit/settings.h"
#include "visit/sysop_keys.h"

namespace zendaro {

namespace {

constexpr const char* kConfigFileName = "ZENDARO";
constexpr double kNotesPause = 3;  // seconds

}  // namespace

DoorConfiguration ReadDoorConfiguration(Files& files) {
  std::vector<std::string> lines = SplitLines(ReadWholeFile(files, kConfigFileName));
  // The three lines are read one after the other, as a BASIC LINE INPUT would: running out is
  // "input past end of file".
  if (lines.size() < 3) throw DoorFailure(kInputPastEnd, kConfigFileName, "fewer than three lines");
  auto normalised = [](const std::string& line) { return LowerCase(RemoveSpaces(line)); };
  DoorConfiguration c;
  // The bulletin path keeps its case, as the drop file's does: on Linux /srv/bbs/BLT/Top10
  // and /srv/bbs/blt/top10 are different files. "none" is a word, not a path, in any case.
  c.bulletinPath = RemoveSpaces(lines[0]);
  if (LowerCase(c.bulletinPath) == "none") c.bulletinPath = "none";
  std::string timeStakes = normalised(lines[1]).substr(0, 1);
  std::string playable = normalised(lines[2]).substr(0, 1);
  c.offerTimeStakes = timeStakes == "y";
  c.requirePlayable = playable != "n";
  return c;
}

void ReadConfiguration(Door& door) {
  const DoorConfiguration c = ReadDoorConfiguration(door.files());
  Session& s = door.session;
  s.BulletinPath = c.bulletinPath;
  s.OfferTimeStakes = c.offerTimeStakes;
  s.RequirePlayable = c.requirePlayable;
}

namespace {

// Several machines on a network file system that caches under a lock lose updates: the SysOp
// hears of it at once, on standard error, and the visit goes on. Never on the caller's line.
void WarnOfLossyMount(Door& door) {
  constexpr int kStandardError = 2;
  if (!door.platform.lossyMountWarning) return;
  const std::string warning = door.platform.lossyMountWarning();
  if (warning.empty()) return;
  if (door.platform.lineOpener &&
      door.platform.lineOpener->WouldBeCaller(kStandardError, PossibleCallerLines(door)))
    return;
  NoteOnStandardError(door, warning);
}

void ReadCommandLine(Door& door) {
  std::string line;
  for (const std::string& arg : door.platform.args) {
    if (!line.empty()) line += ' ';
    line += arg;
  }
  line.erase(0, std::min(line.find_first_not_of(' '), line.size()));
  // Upper-cased only to find the switch: the path keeps its case, since Linux file names have
  // one. "/N" counts where a word ends with it, so a directory such as /var/bbs/node1 in the
  // path is not taken for the switch.
  std::string upper = UpperCase(line);
  size_t network = std::string::npos;
  for (size_t at = upper.find("/N"); at != std::string::npos; at = upper.find("/N", at + 1)) {
    if (at + 2 == upper.size() || upper[at + 2] == ' ') {
      network = at;
      break;
    }
  }
  Session& s = door.session;
  s.NetworkMode = network != std::string::npos;
  if (!s.NetworkMode) {
    s.DropFilePath = line;
  } else if (size_t space = line.find(' '); space != std::string::npos) {
    s.DropFilePath = line.substr(0, space);
  } else {
    s.DropFilePath = line.substr(0, network);
  }
}

// The hosts' text drop files are a few hundred bytes; whatever else has been left in their place
// is read no further than this.
constexpr size_t kHostDropFileLimit = 64 * 1024;

std::string ReadHostDropFile(Door& door) {
  auto file = door.files().Open(door.session.DropFilePath, OpenMode::kRead);
  return file->ReadAt(0, kHostDropFileLimit);
}

void TakeDropFileFields(Door& door) {
  Session& s = door.session;
  const DropFile& d = s.DropFile;
  s.CreditMinutes = DropFileInteger(d.creditMinutes);
  s.SecondsLeft = static_cast<float>(DropFileInteger(d.minutesRemaining)) * 60.0f;
  s.PortName = "COM" + DropFileText(d.comPort) + ":";
  s.DisplayOn = d.displayFlag.substr(0, 2) == kFlagOn;
  std::string graphics = DropFileText(d.graphicsMode).substr(0, 1);
  s.DataBits = graphics == "7" ? 7 : 8;
  s.GraphicsOn = graphics == "Y";
  s.LogonTime = DropFileText(d.logonTime);
}

bool StdioIsTerminal(Door& door) {
  return door.platform.stdioIsTerminal && door.platform.stdioIsTerminal();
}

// The SysOp's terminal shows the local screen unless it is the caller's own line.
// False when there is a terminal view that could not start (no terminal to show it on).
bool StartLocalConsole(Door& door) {
  LocalConsole* console = door.platform.console;
  if (!console) return true;
  if (!console->Start()) return false;
  if (!door.settings.notes.empty()) {
    // The opening screens clear the notes away at once: give the SysOp a moment to read them.
    console->Present();
    door.clock().PauseUnlessWoken(kNotesPause, StopPollFd(door));
  }
  return true;
}

bool DteSwitchOn(const Door& door) {
  const std::optional<std::string> pcb = EnvironmentValue(door.platform, "PCB");
  return pcb && pcb->find("/DTE") != std::string::npos;
}

// The line's speed as a number for the line opener; 0 (leave the speed alone) for a speed
// that is no speed at all.
long LineSpeed(const std::string& speedText) {
  double value = ReadNumber(speedText);
  return value >= 1 && value <= 1e7 ? static_cast<long>(value) : 0;
}

void SetUpLine(Door& door) {
  Section section(door, location::kLineSetUp);
  Session& s = door.session;
  const DropFile& d = s.DropFile;
  std::string port = s.PortName;
  if (!port.empty() && port.back() == ':') port.pop_back();
  s.PortName = port;
  s.ConnectSpeed = DropFileText(d.connectSpeed);
  if (s.ConnectSpeed == "LOCAL" || s.ConnectSpeed == "local" || s.ConnectSpeed == "Local") {
    s.ConnectSpeed = "Local";
    s.LocalMode = true;
  } else {
    s.LocalMode = false;
    // A line handed over by descriptor (DOOR32.SYS) is no COM port at all. The port is the
    // whole name: a DOOR.SYS "COM12:" is not COM1.
    if (door.lineWhere.empty() && port != "COM1" && port != "COM2") {
      // The line is not open: only the SysOp can be told. The visit ends as a failure does,
      // with its line in the error log.
      // A blank port field would show as "COM " and read as nothing at all.
      const bool blank = RemoveSpaces(port.substr(std::min<size_t>(port.size(), 3))).empty() &&
                         s.DropFileKind != DropFileKind::kDoor32;
      ShowLocalLine(door, "Bad Com (" + (blank ? std::string("none") : port) + ") given!");
      DoorFailure bad(kDeviceUnavailable);
      if (s.DropFileKind == DropFileKind::kDoor32) {
        bad = DoorFailure(kDeviceUnavailable, s.DropFilePath + ": comm type " + port,
                          "not 0, 1 or 2");
      } else if (blank) {
        bad = DoorFailure(kDeviceUnavailable, s.DropFilePath,
                          "the port field is blank: a remote caller's port is 1 or 2");
      } else {
        bad = DoorFailure(kDeviceUnavailable, port,
                          "no such port: the door's lines are COM1 and COM2");
      }
      NoteFailureForSysOp(door, bad, location::kLineSetUp);
      FailureState& f = door.failure;
      f.pending = true;
      f.code = bad.code;
      f.location = location::kLineSetUp;
      throw VisitEnding{EndReason::kFailure};
    }
    if (door.lineWhere.empty()) s.PortName = port + ":";
  }
  door.traps.SetMode(KeyMode::kVisit);
  if (s.LocalMode) {
    // In a local visit the terminal is the player's. Without one nobody could type: rather
    // than wait out the keyboard time-out, the visit ends at once and the caller goes back
    // to the BBS.
    if (!StartLocalConsole(door)) {
      const std::string why = "zendaro: a local visit needs a terminal";
      NoteOnStandardError(door, why);
      throw VisitEnding{EndReason::kFinished};
    }
    return;
  }

  double connect = ReadNumber(s.ConnectSpeed);
  const std::string dteSpeed = DropFileText(d.dteSpeed);
  if (DteSwitchOn(door)) {
    if (d.errorCorrected == kFlagOn) s.ConnectSpeed = dteSpeed;
  } else if (dteSpeed == "19200") {
    s.ConnectSpeed = "19200";
  } else if (RemoveSpaces(dteSpeed) == "9600" && connect > 9600) {
    s.ConnectSpeed = "9600";
  }

  if (door.lineWhere.empty())
    door.lineWhere = port.substr(0, 4) == "COM1" ? door.settings.com1 : door.settings.com2;
  LineSettings settings;
  settings.where = door.lineWhere;
  settings.speed = LineSpeed(s.ConnectSpeed);
  settings.dataBits = s.DataBits;
  settings.telnet = door.settings.telnet;
  settings.utf8Caller = door.settings.utf8Caller;
  if (!door.platform.lineOpener) throw DoorFailure(kDeviceUnavailable);
  // A host may hand the caller over as the door's own terminal (a DOOR32.SYS handle 0): the
  // local screen then stays off it, as with "stdio".
  if (!door.platform.lineOpener->IsStandardStreams(settings.where) && StdioIsTerminal(door))
    StartLocalConsole(door);
  try {
    door.line = door.platform.lineOpener->Open(settings);
  } catch (DoorFailure& failure) {
    // Named as the SysOp set it up: the device and the port that chose it.
    if (failure.subject.empty()) failure.subject = settings.where;
    if (failure.reason.empty()) failure.reason = "cannot be opened";
    failure.subject += s.DropFileKind == DropFileKind::kDoor32
                           ? " (the handle in " + s.DropFilePath + ")"
                           : " (" + port.substr(0, 4) + ")";
    throw;
  }
  // Under a BBS host nobody sees this node's local screen: offer it to a monitor, under the
  // node number the drop file gave (the process id where it gave none).
  if (door.platform.monitor && !door.platform.monitor->Publish(s.NodeNumber, s.CallerName)) {
    // Two visits on one node number: the hosts' node numbers are wrong somewhere. This visit
    // goes on; only the monitor is the other's.
    if (const long other = door.platform.monitor->OtherVisitOnNode(); other != 0)
      NoteForSysOp(door, "node " + std::to_string(s.NodeNumber),
                   "another visit is running on this node (" +
                       (other > 0 ? "process " + std::to_string(other)
                                  : std::string("its monitor socket is live")) +
                       "); this one goes on without a monitor");
  }
}

// Everything a visit writes lives in the door directory. One the door's user cannot write
// (set up as root, run as the BBS's user) would fail only once the caller is in a game, and
// its failure could not even reach the error log: it is said now, before the caller is led in.
void RequireDoorDirectoryWritable(Door& door) {
  for (const char* path : {".", kPlayerFileName, kGameLogName, kErrorLogName})
    door.files().RequireWritable(path);
}

// Whoever else may write in the door directory or the bulletins' can plant links or replace
// the door's files there; the SysOp hears of it once per visit on standard error.
void WarnOfOpenDirectories(Door& door) {
  std::vector<std::string> directories = {""};
  const std::string& bulletins = door.session.BulletinPath;
  if (!bulletins.empty() && bulletins != "none") {
    const size_t slash = bulletins.rfind('/');
    const std::string directory = slash == std::string::npos ? ""
                                  : slash == 0               ? "/"
                                                             : bulletins.substr(0, slash);
    if (directory != "" && directory != ".") directories.push_back(directory);
  }
  for (const std::string& directory : directories)
    if (auto why = door.files().WritableByOthers(directory))
      NoteOnStandardError(
          door,
          "zendaro: warning: " + std::string(directory.empty() ? "the door directory" : directory) +
              ": " + *why + "; only the door's user and group should");
}

}  // namespace

void StartUp(Door& door) {
  Section section(door, location::kStartUp);
  Session& s = door.session;
  s.DoorName = kDoorName;
  s.DoorVersion = kDoorVersion;
  s.MakerName = "Quillon";
  s.LastTick = door.Now();
  LoadSettings(door);

  BindSysOpKeys(door);
  door.traps.SetMode(KeyMode::kStartUp);

  ReadConfiguration(door);
  WarnOfOpenDirectories(door);
  ReadCommandLine(door);
  // A game a door that died left half written is finished before this visit reads a record.
  ApplyLeftJournals(door);
  LocatedDropFile located = LocateDropFile(door.files(), s.DropFilePath);
  s.DropFilePath = located.path;
  s.DropFileKind = located.kind;
  switch (located.kind) {
    case DropFileKind::kPcBoard:
      ReadDropFile(door);
      TakeDropFileFields(door);
      TakeCallerNames(door, DropFileText(s.DropFile.firstName), DropFileText(s.DropFile.fullName));
      break;
    case DropFileKind::kDoor32:
      TakeDoor32Sys(door, DecodeDoor32Sys(ReadHostDropFile(door)));
      break;
    case DropFileKind::kDoorSys:
      TakeDoorSys(door, DecodeDoorSys(ReadHostDropFile(door)));
      break;
    case DropFileKind::kDorInfo:
      TakeDorInfoDef(door, DecodeDorInfoDef(ReadHostDropFile(door)),
                     DorInfoNodeFromName(s.DropFilePath).value_or(0));
      break;
    case DropFileKind::kChainTxt:
      TakeChainTxt(door, DecodeChainTxt(ReadHostDropFile(door)));
      break;
  }
  // Nameless callers would all share one nameless record: a drop file without a name is as
  // bad as a short one.
  if (s.CallerFirstName.empty() && s.CallerLastName.empty())
    throw DoorFailure(kInputPastEnd, s.DropFilePath, "no caller name in it");
  // Once the drop file has named the caller's line, so that the warning keeps off it.
  if (s.NetworkMode) WarnOfLossyMount(door);
  PrepareColours(door);
  SetUpLine(door);
  RequireDoorDirectoryWritable(door);
  ProbeCallerCharset(door);
}

}  // namespace zendaro
