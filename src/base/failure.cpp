/*
 * Holds the text for each failure code and looks it up for messages.
 */
#include "base/failure.h"

namespace zendaro {

// The size is repeated in the header. Fewer rows would still compile, leaving entries with code 0
// and a null meaning.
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

// Codes have gaps (6, then 52), so the table is searched, not indexed: 53 gives "file not found".
std::string MeaningOfFailure(int code) {
  for (const FailureMeaning& m : kFailureMeanings)
    if (m.code == code) return m.meaning;
  return "";
}

}  // namespace zendaro
