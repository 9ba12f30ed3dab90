/*
 * Reads a file in one call, sized by the length it reports beforehand.
 */
#include "env/files.h"

namespace zendaro {

std::string ReadWholeFile(Files& files, const std::string& path) {
  auto f = files.Open(path, OpenMode::kRead);
  return f->ReadAt(0, static_cast<size_t>(f->Length()));
}

}  // namespace zendaro
