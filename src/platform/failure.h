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

// The system's own words for an errno ("No such file or directory").
std::string ErrnoText(int err);

// The one place Linux errors become failure codes. Only codes of the table above come back.
//
// Files:
//   ENOENT                                   -> 53 file not found
//   ENOTDIR, ELOOP                           -> 76 path not found
//   EACCES, EPERM, EROFS, ETXTBSY, EBUSY,
//   EAGAIN (a lock held elsewhere), EDEADLK  -> 70 permission denied
//   ENOSPC, EDQUOT, EFBIG                    -> 61 disk full
//   ENAMETOOLONG, EINVAL, EILSEQ             -> 64 bad file name
//   EIO, EUCLEAN, EMEDIUMTYPE                -> 72 disk-media error
//   ENOMEDIUM, ESTALE, ENOTCONN, ECONNABORTED,
//   ETIMEDOUT, ENOLINK, EHOSTDOWN,
//   EHOSTUNREACH, ENETDOWN, ENETUNREACH,
//   EREMOTEIO                                -> 71 disk not ready (a drive or share gone)
//   EBADF                                    -> 52 bad file name or number
//   ENXIO, ENODEV                            -> 68 device unavailable
//   ENOTSUP, EOPNOTSUPP                      -> 5 illegal function call (e.g. no locks there)
//   anything else (EISDIR, EEXIST, EMFILE,
//   ENFILE, ENOMEM, ...)                     -> 75 path or file access error
// Input past the end of a file (62) and overflow (6) are the door's own findings, not errnos;
// 54 and 55 cannot arise from Linux calls.
int FailureCodeForFileErrno(int err);
// Opening `path` failed with `err`: as above, except that a missing file in a directory that
// does not exist is 76 (path not found), not 53.
int FailureCodeForOpenErrno(int err, const std::string& path);

// The caller's line (writes, and opening the device; a hang-up is not an error):
//   ENXIO, ENODEV, ENOTTY (not a serial device), EBUSY  -> 68 device unavailable
//   ENOENT                                               -> 53 file not found
//   EACCES, EPERM                                        -> 70 permission denied
//   EBADF (no such descriptor)                           -> 52 bad file name or number
//   anything else, a line that stays stuck (ETIMEDOUT)
//   among them                                           -> 57 device I/O error, the one
//                                                           code the console retries
int FailureCodeForLineErrno(int err);

}  // namespace zendaro
