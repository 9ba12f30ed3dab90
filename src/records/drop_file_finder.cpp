#include "records/drop_file_finder.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/failure.h"
#include "base/text.h"
#include "env/files.h"
#include "formats/dorinfo_def.h"

namespace zendaro {

namespace {

// The drop files a directory may hold, in the order they are taken; a DORINFOn.DEF (any n)
// comes between the last two.
constexpr const char* kDropFileNames[] = {"PCBOARD.SYS", "DOOR32.SYS", "DOOR.SYS", nullptr,
                                          "CHAIN.TXT"};

std::string Join(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// The first name in `names` (sorted, so the choice never depends on the directory's order)
// equal to `wanted` without regard to case.
std::optional<std::string> CaselessMatch(std::vector<std::string> names,
                                         const std::string& wanted) {
  std::sort(names.begin(), names.end());
  const std::string upper = UpperCase(wanted);
  for (const std::string& name : names)
    if (UpperCase(name) == upper) return name;
  return std::nullopt;
}

// The first DORINFOn.DEF of `names` in name order (DORINFO1.DEF before DORINFO2.DEF).
std::optional<std::string> FirstDorInfo(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  for (const std::string& name : names)
    if (DorInfoNodeFromName(name)) return name;
  return std::nullopt;
}

}  // namespace

LocatedDropFile LocateDropFile(Files& files, const std::string& given) {
  LocatedDropFile found{given, DropFileKindForName(given)};
  if (given.empty()) return found;

  std::string directory = given;
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  if (auto names = files.ListDirectory(directory)) {
    for (const char* candidate : kDropFileNames) {
      if (auto name = candidate ? CaselessMatch(*names, candidate) : FirstDorInfo(*names)) {
        found.path = Join(directory, *name);
        found.kind = DropFileKindForName(*name);
        return found;
      }
    }
    throw DoorFailure(kFileNotFound, given,
                      "no PCBOARD.SYS, DOOR32.SYS, DOOR.SYS, DORINFOn.DEF or CHAIN.TXT in it");
  }

  const size_t slash = given.rfind('/');
  const std::string parent =
      slash == std::string::npos ? "" : (slash == 0 ? "/" : given.substr(0, slash));
  const std::string base = slash == std::string::npos ? given : given.substr(slash + 1);
  auto names = files.ListDirectory(parent);
  if (!names || std::find(names->begin(), names->end(), base) != names->end()) return found;
  if (auto name = CaselessMatch(*names, base)) {
    found.path = Join(parent, *name);
    found.kind = DropFileKindForName(*name);
  }
  return found;
}

}  // namespace zendaro
