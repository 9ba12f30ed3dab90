#include "platform/failure.h"

#include <cerrno>

namespace zendaro {

int FailureCodeForFileErrno(int err) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case EACCES:
    case EPERM:
    case EAGAIN:
    case EROFS:
    case ETXTBSY:
      return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return kBadFileName;
    case ENOTDIR:
      return kPathNotFound;
    case EIO:
      return kDiskMediaError;
    case EBADF:
      return kBadFileNameOrNumber;
    case ENXIO:
    case ENODEV:
      return kDeviceUnavailable;
    default:
      return kPathFileAccessError;
  }
}

int FailureCodeForLineErrno(int err) {
  switch (err) {
    case ENXIO:
    case ENODEV:
    case ENOTTY:
    case EBUSY:
      return kDeviceUnavailable;
    case EBADF:
      return kBadFileNameOrNumber;
    case ENOENT:
      return kFileNotFound;
    case EACCES:
    case EPERM:
      return kPermissionDenied;
    default:
      return kDeviceIoError;
  }
}

}  // namespace zendaro
