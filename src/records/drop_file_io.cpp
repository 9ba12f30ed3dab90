#include "records/drop_file_io.h"

#include "base/locations.h"
#include "base/text.h"
#include "base/failure.h"
#include "env/files.h"

namespace zendaro {

void ReadDropFile(Door& door) {
  Section section(door, location::kStartUp);
  Session& s = door.session;
  std::string bytes;
  {
    auto file = door.files().Open(s.DropFilePath, OpenMode::kRead);
    // As far as the extended record's node field, for a host that writes one.
    bytes = file->ReadAt(0, kExtendedNodeEnd);
  }
  if (bytes.size() < kDropFileSize)
    throw DoorFailure(
        kInputPastEnd, s.DropFilePath,
        "shorter than the " + std::to_string(kDropFileSize) + " bytes of a drop file");
  s.DropFile = ParseDropFile(bytes);
  s.NodeNumber = DropFileNodeNumber(bytes);
  s.DropFileRead = true;
}

void WriteDropFile(Door& door) {
  Session& s = door.session;
  // A visit that failed before the drop file was read has nothing to hand back; writing a
  // made-up record would destroy the BBS's.
  if (!s.DropFileRead) return;
  // The hosts that write the other kinds keep the caller's time by their own clock and never
  // read the file back.
  if (s.DropFileKind != DropFileKind::kPcBoard) return;
  DropFile& d = s.DropFile;
  d.displayFlag = std::string(s.DisplayOn ? kFlagOn : kFlagOff);
  auto file = door.files().Open(s.DropFilePath, OpenMode::kReadWrite);
  d.minutesRemaining = EncodeDropFileInteger(DropFileWholeNumber(s.SecondsLeft / 60.0f));
  d.creditMinutes = EncodeDropFileInteger(DropFileWholeNumber(s.CreditMinutes));
  // The visit uses the first name in capitals; while it is unchanged the host gets its own
  // bytes back, casing and NUL padding and all.
  if (UpperCase(TrimRight(DropFileText(d.firstName))) != s.CallerFirstName)
    d.firstName = FitField(s.CallerFirstName, 15);
  file->WriteAt(0, EncodeDropFile(d));
}

}  // namespace zendaro
