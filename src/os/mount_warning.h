#pragma once
// Whether the door directory sits on a network file system mounted in a way known to lose
// updates between machines, and the one line that tells the SysOp so.
//
// Known today: a GlusterFS FUSE client ("fuse.glusterfs") caches attributes for a second and
// file data in the page cache unless it runs with attribute-timeout=0 and direct I/O; a node
// on another machine then reads a record, or the player file's length, as it was before the
// last lock holder wrote it, even under the lock. The client's options are read from the
// mount's own options in /proc/self/mountinfo or, where those do not show them (the usual
// case), from the command line of the client process serving the mount point. Whatever
// cannot be learned (no such process visible, another mount namespace) gives no warning.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zendaro {

// One line of /proc/self/mountinfo.
struct MountEntry {
  std::string mountPoint;            // with the kernel's octal escapes undone
  std::string fsType;                // "ext4", "fuse.glusterfs", ...
  std::string source;                // "server:/volume", "/dev/vda"
  std::vector<std::string> options;  // the mount's and the super block's, one each
};

// The mount holding `path` (absolute, without symbolic links): of the mounts whose mount
// point is `path` or one of its leading directories, the deepest, and of those the one listed
// last (it covers the others). None when no line of `mountinfo` is usable.
std::optional<MountEntry> MountHolding(std::string_view mountinfo, const std::string& path);

// A GlusterFS client's settings as "name=value" (a bare "--name" gives "name="), from its
// command line after the program name; the mount point (the last word) is left out.
std::vector<std::string> GlusterClientOptions(const std::vector<std::string>& args);

// Of "attribute-timeout=0" and "direct-io-mode=enable", those `options` lack (in that
// order). `options` as from GlusterClientOptions or MountEntry::options; a later setting of
// a name overrides an earlier one, as the client's own parsing does.
std::vector<std::string> MissingGlusterOptions(const std::vector<std::string>& options);

// The line for standard error, or "" when the mount is fine or its options unknown.
// `clientArgs`: the serving client's command line after the program name, or none found.
std::string LossyMountWarning(const MountEntry& mount,
                              const std::optional<std::vector<std::string>>& clientArgs);

// The warning for `directory` (absolute, without symbolic links) on this system, reading
// `proc` ("/proc"; a test hands a directory laid out like it): "" when there is none.
std::string LossyMountWarningFor(const std::string& directory, const std::string& proc);

}  // namespace zendaro
