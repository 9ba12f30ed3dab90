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

constexpr int kNoLocation = -1;

// Thrown by the platform (files, line) and by the door itself. `location` is filled in by
// the innermost section the failure passes through when it is still kNoLocation.
struct DoorFailure : std::runtime_error {
  DoorFailure(int code, int location = kNoLocation)
      : std::runtime_error("door failure " + std::to_string(code)),
        code(code),
        location(location) {}
  int code;
  int location;
};

// The one place Linux errors become failure codes.
// ENOENT -> 53, EACCES/EPERM/EAGAIN(lock held) -> 70, ENOSPC/EDQUOT -> 61, ENAMETOOLONG/EINVAL
// -> 64, ENOTDIR -> 76, EROFS -> 70, EIO -> 72 (files; on the line it is 57), EBADF -> 52,
// anything else -> 75 (path or file access error).
int FailureCodeForFileErrno(int err);
// Errors of the caller's line that are not a hang-up: ENXIO/ENODEV/ENOTTY (not a serial
// device)/EBUSY -> 68, ENOENT -> 53, EACCES/EPERM -> 70, EBADF (no such descriptor) -> 52,
// anything else, a line that stays stuck (ETIMEDOUT) among them -> 57 (device I/O error).
int FailureCodeForLineErrno(int err);

}  // namespace zendaro
