/*
 * Warns when a directory lies on a GlusterFS mount whose options do not both turn off attribute
 * caching and turn on direct I/O. LossyMountWarningFor reads the mount table under `proc`, picks
 * the mount that holds the directory and looks for the client process serving it. The mount's
 * options and the client's arguments are then merged into one list of "name=value" strings, in
 * which the last setting of a name counts, so the order of appending matters. An empty string
 * means there is nothing to warn about or nothing to judge by.
 */
#include "os/mount_warning.h"

#include <dirent.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zendaro {

namespace {

// The kernel writes a space, tab, newline or backslash in a path as "\ooo".
std::string Unescaped(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // A backslash without three valid octal digits after it is copied as it stands. "\040" gives
    // 0*64 + 4*8 + 0 = 32, a space; a first digit of at most 3 keeps the result within one byte.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string_view digits = field.substr(i + 1, 3);
      if (digits[0] >= '0' && digits[0] <= '3' && digits[1] >= '0' && digits[1] <= '7' &&
          digits[2] >= '0' && digits[2] <= '7') {
        out +=
            static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
        // Together with the loop's own step this passes all four characters.
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// The words are views into `line`, so they are valid only as long as its text is. Runs of spaces
// give no empty words.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    const size_t end = std::min(line.find(' ', at), line.size());
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

void AddCommaSeparated(std::string_view list, std::vector<std::string>& to) {
  size_t at = 0;
  while (at <= list.size()) {
    const size_t end = std::min(list.find(',', at), list.size());
    if (end > at) to.emplace_back(list.substr(at, end - at));
    at = end + 1;
  }
}

// Fields: id, parent, major:minor, root, mount point, mount options, optional fields ending
// in "-", type, source, super-block options.
std::optional<MountEntry> ParseMountLine(std::string_view line) {
  const std::vector<std::string_view> w = Words(line);
  if (w.size() < 7) return std::nullopt;
  // There may be no optional fields or several, so the type is found by the dash and not by a
  // fixed index. In "36 35 0:30 / /mnt rw shared:1 - ext4 /dev/sda1 rw" the dash is word 7, the
  // type word 8 and the source word 9.
  size_t dash = 6;
  while (dash < w.size() && w[dash] != "-") ++dash;
  if (dash + 2 >= w.size()) return std::nullopt;
  MountEntry entry;
  entry.mountPoint = Unescaped(w[4]);
  if (entry.mountPoint.empty() || entry.mountPoint[0] != '/') return std::nullopt;
  entry.fsType = Unescaped(w[dash + 1]);
  entry.source = Unescaped(w[dash + 2]);
  AddCommaSeparated(w[5], entry.options);
  // Appended after the mount options, so a super-block option wins when both set the same name.
  if (dash + 3 < w.size()) AddCommaSeparated(w[dash + 3], entry.options);
  return entry;
}

// Whether `mountPoint` is `path` or one of its leading directories.
bool Holds(const std::string& mountPoint, const std::string& path) {
  if (mountPoint == "/") return true;
  // A matching prefix must end at a path separator: "/mnt/a" holds "/mnt/a/b" but not "/mnt/ab".
  // The root is handled above because its own slash is already the separator.
  if (path.compare(0, mountPoint.size(), mountPoint) != 0) return false;
  return path.size() == mountPoint.size() || path[mountPoint.size()] == '/';
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The last value `options` gives `name`, or none.
std::optional<std::string> Setting(const std::vector<std::string>& options,
                                   const std::string& name) {
  std::optional<std::string> value;
  for (const std::string& option : options) {
    const size_t equals = option.find('=');
    if (option.substr(0, equals) != name) continue;
    // A bare name yields an empty value, which callers can tell from an option that is absent.
    value = equals == std::string::npos ? "" : option.substr(equals + 1);
  }
  return value;
}

bool IsZero(const std::string& text) {
  // strtod gives 0 for empty text and stops at its end, so without this test an empty value would
  // pass as zero.
  if (text.empty()) return false;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return *end == '\0' && value == 0;
}

// A file that cannot be opened reads as empty, so a process that exits during the scan in
// ClientArgs is simply passed over.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The command line (after the program name) of a GlusterFS client serving `mountPoint`.
std::optional<std::vector<std::string>> ClientArgs(const std::string& proc,
                                                   const std::string& mountPoint) {
  DIR* dir = ::opendir(proc.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::vector<std::string>> found;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string cmdline = ReadAll(proc + "/" + name + "/cmdline");
    std::vector<std::string> args;
    // Each argument ends in a NUL, and stepping past it avoids an extra empty argument at the end.
    for (size_t at = 0; at < cmdline.size();) {
      const size_t end = std::min(cmdline.find('\0', at), cmdline.size());
      args.push_back(cmdline.substr(at, end - at));
      at = end + 1;
    }
    // The client is recognised by its last argument, which must equal the mount point exactly, and
    // by its program name without the directory.
    if (args.size() < 2 || args.back() != mountPoint) continue;
    const std::string program = args.front().substr(args.front().find_last_of('/') + 1);
    if (program != "glusterfs") continue;
    found = std::vector<std::string>(args.begin() + 1, args.end());
    break;
  }
  ::closedir(dir);
  return found;
}

}  // namespace

std::optional<MountEntry> MountHolding(std::string_view mountinfo, const std::string& path) {
  std::optional<MountEntry> best;
  size_t at = 0;
  while (at < mountinfo.size()) {
    const size_t end = std::min(mountinfo.find('\n', at), mountinfo.size());
    std::optional<MountEntry> entry = ParseMountLine(mountinfo.substr(at, end - at));
    at = end + 1;
    if (!entry || !Holds(entry->mountPoint, path)) continue;
    // The longest mount point is the closest one above the path. On a tie the later line wins, as
    // a later mount on the same point covers the earlier.
    if (!best || entry->mountPoint.size() >= best->mountPoint.size()) best = std::move(entry);
  }
  return best;
}

std::vector<std::string> GlusterClientOptions(const std::vector<std::string>& args) {
  std::vector<std::string> options;
  // Leaving out the mount point keeps it from being taken as the value of a switch just before it.
  const size_t words = args.empty() ? 0 : args.size() - 1;  // the last is the mount point
  for (size_t i = 0; i < words; ++i) {
    const std::string& arg = args[i];
    // Short switches, loose words and a lone "--" are skipped. "--attribute-timeout=0" and
    // "--attribute-timeout 0" both become "attribute-timeout=0"; a switch followed by another
    // switch gets an empty value.
    if (arg.rfind("--", 0) != 0 || arg.size() == 2) continue;
    if (arg.find('=') != std::string::npos) {
      options.push_back(arg.substr(2));
    } else if (i + 1 < words && args[i + 1].rfind('-', 0) != 0) {
      options.push_back(arg.substr(2) + "=" + args[++i]);
    } else {
      options.push_back(arg.substr(2) + "=");
    }
  }
  return options;
}

std::vector<std::string> MissingGlusterOptions(const std::vector<std::string>& options) {
  std::vector<std::string> missing;
  const std::optional<std::string> timeout = Setting(options, "attribute-timeout");
  // An unset timeout counts as missing, and so does a value that is not wholly a number.
  if (!timeout || !IsZero(*timeout)) missing.emplace_back("attribute-timeout=0");
  // The client takes a bare switch, or any of its words for "yes", as direct I/O on.
  const std::optional<std::string> direct = Setting(options, "direct-io-mode");
  // `mode` is empty both for an absent option and for a bare one, so the test below must also look
  // at `direct`.
  const std::string mode = direct ? Lower(*direct) : "";
  if (!direct || !(mode.empty() || mode == "enable" || mode == "on" || mode == "yes" ||
                   mode == "true" || mode == "1"))
    missing.emplace_back("direct-io-mode=enable");
  return missing;
}

std::string LossyMountWarning(const MountEntry& mount,
                              const std::optional<std::vector<std::string>>& clientArgs) {
  if (mount.fsType != "fuse.glusterfs") return "";
  std::vector<std::string> options = mount.options;
  // The client's arguments go in last and so override what the mount table says.
  if (clientArgs) {
    for (std::string& option : GlusterClientOptions(*clientArgs))
      options.push_back(std::move(option));
  } else if (!Setting(options, "attribute-timeout") && !Setting(options, "direct-io-mode")) {
    return "";  // neither the mount nor a client tells how it caches
  }
  const std::vector<std::string> missing = MissingGlusterOptions(options);
  if (missing.empty()) return "";
  std::string lacking;
  for (const std::string& option : missing) lacking += (lacking.empty() ? "" : " and ") + option;
  return "zendaro: the door directory's mount " + mount.mountPoint + " (" + mount.fsType + " " +
         mount.source + ") lacks " + lacking +
         ": nodes on other machines can read stale records under a lock and lose updates";
}

// `directory` is compared with mount points as text, so it should be absolute with its links
// resolved; a relative path can match only the root mount.
std::string LossyMountWarningFor(const std::string& directory, const std::string& proc) {
  const std::optional<MountEntry> mount =
      MountHolding(ReadAll(proc + "/self/mountinfo"), directory);
  // Checking the type here as well spares other file systems the scan through every process.
  if (!mount || mount->fsType != "fuse.glusterfs") return "";
  return LossyMountWarning(*mount, ClientArgs(proc, mount->mountPoint));
}

}  // namespace zendaro
