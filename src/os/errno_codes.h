#pragma once
// The one place Linux errors become the door's failure codes, and their words for the SysOp.
#include <string>

#include "base/failure.h"

namespace zendaro {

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
