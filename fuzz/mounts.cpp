// The mount table and a file system client's command line, as the door reads them to warn of
// a door directory that loses updates between machines: any bytes a mount point or another
// user's process may hold.
#include <optional>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "os/mount_warning.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zendaro;
  fuzz::Pieces pieces(data, size);
  const std::string mountinfo = pieces.Next();
  const std::string path = "/" + pieces.Next();
  std::vector<std::string> args;
  for (std::string arg = pieces.Next(); !arg.empty() && args.size() < 64; arg = pieces.Next())
    args.push_back(arg);
  const std::optional<MountEntry> mount = MountHolding(mountinfo, path);
  MissingGlusterOptions(GlusterClientOptions(args));
  if (mount) {
    LossyMountWarning(*mount, args);
    LossyMountWarning(*mount, std::nullopt);
  }
  return 0;
}
