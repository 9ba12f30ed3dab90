/*
 * Turns Linux errno values into the door's fixed failure codes, and codes and errnos into text.
 * File errors and errors on the caller's line have separate mappings, since one errno can give a
 * different code in each. The mapping for opening a file checks the directory first, then falls
 * back on the general file mapping.
 */
#include "platform/failure.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace zendaro {

// The size is repeated in the header, so a new code changes both. A row too few would leave a
// zeroed entry whose null meaning MeaningOfFailure(0) would try to make a string of.
const FailureMeaning kFailureMeanings[17] = {
    {kFileNotFound, "file not found"},
    {kDeviceIoError, "device I/O error (the caller's line)"},
    {kBadFileName, "bad file name"},
    {kPermissionDenied, "permission denied (also a record locked by another node)"},
    {kBadFileNameOrNumber, "bad file name or number"},
    {kBadFileMode, "bad file mode"},
    {kFileAlreadyOpen, "file already open"},
    {kDiskFull, "disk full"},
    {kInputPastEnd, "input past end of file"},
    {kDeviceUnavailable, "device unavailable"},
    {kCommBufferOverflow, "communication-buffer overflow"},
    {kDiskNotReady, "disk not ready"},
    {kDiskMediaError, "disk-media error"},
    {kPathFileAccessError, "path or file access error"},
    {kPathNotFound, "path not found"},
    {kIllegalFunctionCall, "illegal function call"},
    {kOverflow, "overflow"},
};

std::string MeaningOfFailure(int code) {
  for (const FailureMeaning& m : kFailureMeanings)
    if (m.code == code) return m.meaning;
  return "";
}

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
    // On Linux both names share one value, and a second case label for it would not compile.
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
  // ENOENT on "data/users.dat" gives 76 unless "data" is an existing directory, then 53. A path
  // with no slash, or only a leading one, skips the check and gives 53.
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

// EBUSY is 68 here but 70 for a file, and EIO falls to the default 57 where a file gives 72.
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
  // The text is copied out before the local buffer goes away.
  return text ? std::string(text) : "error " + std::to_string(err);
}

}  // namespace zendaro
