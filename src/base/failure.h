#pragma once
// Door failures: every run-time failure is a numbered code (the failure table the SysOp's
// reports and the error log use) plus the section of the door where it arose.
#include <stdexcept>
#include <string>

namespace zendaro {

// Codes the door reports. Numbers are fixed: they appear in reports and in "DoorErro.rs!".
enum FailureCode : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadFileName = 64,
  kDeviceUnavailable = 68,
  kCommBufferOverflow = 69,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// What each code means, for the SysOp's messages and guide.
struct FailureMeaning {
  int code;
  const char* meaning;
};
// Every code above once, in the order the SysOp's guide lists them.
extern const FailureMeaning kFailureMeanings[17];
// The meaning of `code`, or "" for a code not in the table.
std::string MeaningOfFailure(int code);

constexpr int kNoLocation = -1;

// Thrown by the platform (files, line) and by the door itself. `location` is filled in by
// the innermost section the failure passes through when it is still kNoLocation.
struct DoorFailure : std::runtime_error {
  DoorFailure(int code, int location = kNoLocation)
      : std::runtime_error("door failure " + std::to_string(code)),
        code(code),
        location(location) {}
  // The same, naming for the SysOp the file or device concerned and what was wrong with it.
  DoorFailure(int code, std::string subject, std::string reason) : DoorFailure(code) {
    this->subject = std::move(subject);
    this->reason = std::move(reason);
  }
  int code;
  int location;
  std::string subject;  // a path, a device ("/dev/ttyS1 (COM1)"), or empty
  std::string reason;   // "No such file or directory", ...; empty when subject is
};

}  // namespace zendaro
