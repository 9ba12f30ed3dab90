#include "visit/session_drop_file.h"

#include "base/locations.h"
#include "base/text.h"
#include "records/drop_file_io.h"

namespace zendaro {

void ReadDropFile(Door& door) {
  Section section(door, location::kStartUp);
  Session& s = door.session;
  ReadDropFileRecord read = DropFileStore(door.files(), s.DropFilePath).Read();
  s.DropFile = std::move(read.record);
  s.NodeNumber = read.nodeNumber;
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
  d.minutesRemaining = EncodeDropFileInteger(DropFileWholeNumber(s.SecondsLeft / 60.0f));
  d.creditMinutes = EncodeDropFileInteger(DropFileWholeNumber(s.CreditMinutes));
  // The visit uses the first name in capitals; while it is unchanged the host gets its own
  // bytes back, casing and NUL padding and all.
  if (UpperCase(TrimRight(DropFileText(d.firstName))) != s.CallerFirstName)
    d.firstName = FitField(s.CallerFirstName, 15);
  DropFileStore(door.files(), s.DropFilePath).Write(d);
}

}  // namespace zendaro
