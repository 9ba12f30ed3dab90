#include "os/errno_codes.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace zendaro {

int FailureCodeForFileErrno(int err) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ELOOP:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EAGAIN:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
    case EDEADLK:
      return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return kBadFileName;
    case EIO:
    case EUCLEAN:
    case EMEDIUMTYPE:
      return kDiskMediaError;
    case ENOMEDIUM:
    case ESTALE:
    // What a network file system's client gives once its server is out of reach (a FUSE
    // client cut off or ended): the share went away, nothing is wrong with the file.
    case ENOTCONN:
    case ECONNABORTED:
    case ETIMEDOUT:
    case ENOLINK:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case EREMOTEIO:
      return kDiskNotReady;
    case EBADF:
      return kBadFileNameOrNumber;
    case ENXIO:
    case ENODEV:
      return kDeviceUnavailable;
    case EOPNOTSUPP:
#if EOPNOTSUPP != ENOTSUP
    case ENOTSUP:
#endif
      return kIllegalFunctionCall;
    default:
      return kPathFileAccessError;
  }
}

int FailureCodeForOpenErrno(int err, const std::string& path) {
  if (err == ENOENT) {
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
      struct stat st;
      std::string dir = path.substr(0, slash);
      if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kPathNotFound;
    }
  }
  return FailureCodeForFileErrno(err);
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

std::string ErrnoText(int err) {
  char buffer[256];
  // The GNU strerror_r hands back its own text or fills the buffer; either way a C string.
  const char* text = strerror_r(err, buffer, sizeof buffer);
  return text ? std::string(text) : "error " + std::to_string(err);
}

}  // namespace zendaro
