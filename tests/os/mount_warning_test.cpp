/*
 * Checks how a door directory on a GlusterFS mount gets a warning when its client may serve stale
 * data. The first two tests feed plain text and argument lists to the parsing steps: finding the
 * mount that holds a path, turning a client's arguments into name=value options, and listing which
 * required options are absent. The last test runs the whole question through LossyMountWarningFor
 * against a scratch directory laid out like /proc, so no real mount or client is needed. The same
 * kMountinfo text serves the mount lookup and the scratch directory, so an edit to it affects
 * both.
 */
#include "os/mount_warning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/door_directory.h"

namespace zendaro {
namespace {

using Options = std::vector<std::string>;

// Lines as the kernel writes them, a FUSE client's among them; the last mount on /srv/bbs
// covers the one before it, and /srv/bbs2 is no part of /srv/bbs.
const std::string kMountinfo =
    "22 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
    "25 22 0:23 / /run rw,nosuid,nodev shared:5 - tmpfs tmpfs rw,size=1638400k,mode=755\n"
    "40 22 0:45 / /srv/bbs rw,relatime shared:20 - nfs4 nas:/bbs rw,vers=4.2\n"
    "41 40 0:46 / /srv/bbs rw,relatime shared:21 - fuse.glusterfs 10.0.0.1:/doors "
    "rw,user_id=0,group_id=0,default_permissions,allow_other,max_read=131072\n"
    "42 22 0:47 / /srv/bbs2 rw - ext4 /dev/vdb rw\n"
    "43 25 0:48 / /run/door\\040dir rw - fuse.glusterfs srv:/v rw,attribute-timeout=0\n"
    "not a mount line\n"
    "44 22 0:49 / /half rw shared:9\n";

// A mount point matches on whole path components and the longest match wins. /srv/bbs2/doors
// therefore belongs to /srv/bbs2, while /srv/bb falls back to /. The \040 in the kernel's text
// must be decoded to a space before comparing, or /run/door dir/node1 would land on /run.
TEST(MountWarning, TheDeepestLastMountHoldsAPath) {
  struct Case {
    std::string path, mountPoint, type;
  } cases[] = {
      {"/srv/bbs", "/srv/bbs", "fuse.glusterfs"},
      {"/srv/bbs/doors/zendaro", "/srv/bbs", "fuse.glusterfs"},
      {"/srv/bbs2/doors", "/srv/bbs2", "ext4"},
      {"/srv/bb", "/", "ext4"},
      {"/run/door dir/node1", "/run/door dir", "fuse.glusterfs"},
      {"/run/door", "/run", "tmpfs"},
      {"/half/x", "/", "ext4"},  // a line cut short is no mount
  };
  for (const Case& c : cases) {
    const std::optional<MountEntry> mount = MountHolding(kMountinfo, c.path);
    ASSERT_TRUE(mount) << c.path;
    EXPECT_EQ(mount->mountPoint, c.mountPoint) << c.path;
    EXPECT_EQ(mount->fsType, c.type) << c.path;
  }
  const std::optional<MountEntry> gluster = MountHolding(kMountinfo, "/srv/bbs/x");
  EXPECT_EQ(gluster->source, "10.0.0.1:/doors");
  // The per-mount options come first, then those after the source, joined in order without
  // removing duplicates, which is why rw appears twice. The shared:21 tag is not an option and
  // stays out.
  EXPECT_EQ(gluster->options, (Options{"rw", "relatime", "rw", "user_id=0", "group_id=0",
                                       "default_permissions", "allow_other", "max_read=131072"}));
  EXPECT_FALSE(MountHolding("", "/srv"));
  // A mount point that is not absolute cannot hold a path, so this line is passed over even though
  // the rest of it is well formed.
  EXPECT_FALSE(MountHolding("1 0 0:1 / relative rw - ext4 x rw\n", "/srv"));
}

// Options travel as name=value without the leading dashes, the form mountinfo uses too, so one
// check can serve both sources.
TEST(MountWarning, ClientOptionsAndWhatTheyLack) {
  // What mount.glusterfs runs for "-o direct-io-mode=enable,attribute-timeout=0".
  const Options sound = {"--process-name",
                         "fuse",
                         "--volfile-server=10.0.0.1",
                         "--volfile-id=/doors",
                         "--direct-io-mode=enable",
                         "--attribute-timeout=0",
                         "--entry-timeout=0",
                         "/srv/bbs"};
  // A value may follow as its own word: --process-name and fuse become process-name=fuse. The
  // trailing mount point is not an option and is dropped.
  EXPECT_EQ(GlusterClientOptions(sound),
            (Options{"process-name=fuse", "volfile-server=10.0.0.1", "volfile-id=/doors",
                     "direct-io-mode=enable", "attribute-timeout=0", "entry-timeout=0"}));
  // The word after a switch is not its value when it is the mount point. The switch keeps an empty
  // value, which the table below accepts as direct I/O turned on.
  EXPECT_EQ(GlusterClientOptions({"--direct-io-mode", "/mnt"}), Options{"direct-io-mode="});
  EXPECT_EQ(GlusterClientOptions({}), Options{});

  const Options both = {"attribute-timeout=0", "direct-io-mode=enable"};
  const std::string timeout = "attribute-timeout=0", direct = "direct-io-mode=enable";
  // The timeout must be a complete number equal to zero: 0.0 passes, but an empty value and 0x do
  // not. When a name repeats, the last one counts, so 0 then 2 lacks the timeout while 5 then 0
  // does not. Names must match in full, so direct-io-mode-x is no substitute.
  struct Case {
    Options options, missing;
  } cases[] = {
      {{"attribute-timeout=0", "direct-io-mode=enable"}, {}},
      {{"attribute-timeout=0.0", "direct-io-mode=On"}, {}},
      {{"attribute-timeout=0", "direct-io-mode=yes"}, {}},
      {{"attribute-timeout=0", "direct-io-mode="}, {}},  // the bare switch
      {{}, both},
      {{"attribute-timeout=1", "direct-io-mode=enable"}, {timeout}},
      {{"attribute-timeout=", "direct-io-mode=enable"}, {timeout}},
      {{"attribute-timeout=0x", "direct-io-mode=enable"}, {timeout}},
      {{"attribute-timeout=0", "direct-io-mode=disable"}, {direct}},
      {{"attribute-timeout=0", "direct-io-mode=auto"}, {direct}},
      {{"attribute-timeout=0", "direct-io-mode=enable", "attribute-timeout=2"}, {timeout}},
      {{"attribute-timeout=5", "attribute-timeout=0", "direct-io-mode=1"}, {}},
      {{"entry-timeout=0", "direct-io-mode-x=enable"}, both},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MissingGlusterOptions(c.options), c.missing) << testing::PrintToString(c.options);
}

// A directory laid out as /proc: the door's own mountinfo and the clients' command lines.
struct FakeProc {
  test::DoorDirectory dir;
  FakeProc() { dir.Write("self/mountinfo", kMountinfo); }
  void Process(int pid, const Options& argv) {
    std::string cmdline;
    // Each argument ends in a NUL, as in a real /proc cmdline, so an argument with spaces in it
    // stays whole.
    for (const std::string& arg : argv) cmdline += arg + '\0';
    dir.Write(std::to_string(pid) + "/cmdline", cmdline);
  }
  // Passes the scratch directory as the proc root, so the running machine's own mounts and
  // processes have no say in the result.
  std::string WarningFor(const std::string& directory) const {
    return LossyMountWarningFor(directory, dir.path());
  }
};

TEST(MountWarning, TheClientServingTheMountTellsHowItCaches) {
  const std::string stock =
      "zendaro: the door directory's mount /srv/bbs (fuse.glusterfs 10.0.0.1:/doors) lacks "
      "attribute-timeout=0 and direct-io-mode=enable: nodes on other machines can read stale "
      "records under a lock and lose updates";
  // An empty warning means silence is expected, either because the options suffice or because too
  // little is known. In "half sound" the separate 0 is joined to --attribute-timeout, leaving only
  // direct I/O to report. /srv/bbs without a client stays silent, while /run/door dir is judged
  // without one because its mountinfo options already name attribute-timeout.
  struct Case {
    const char* what;
    std::vector<std::pair<int, Options>> processes;
    std::string directory, warning;
  } cases[] = {
      {"stock client",
       {{1, {"/sbin/init"}},
        {812,
         {"/usr/sbin/glusterfs", "--process-name", "fuse", "--volfile-server=10.0.0.1",
          "--volfile-id=/doors", "/srv/bbs"}}},
       "/srv/bbs/zendaro",
       stock},
      {"sound client",
       {{812,
         {"/usr/sbin/glusterfs", "--direct-io-mode=enable", "--attribute-timeout=0", "/srv/bbs"}}},
       "/srv/bbs/zendaro",
       ""},
      {"half sound",
       {{812, {"glusterfs", "--attribute-timeout", "0", "/srv/bbs"}}},
       "/srv/bbs",
       "zendaro: the door directory's mount /srv/bbs (fuse.glusterfs 10.0.0.1:/doors) lacks "
       "direct-io-mode=enable: nodes on other machines can read stale records under a lock "
       "and lose updates"},
      // No client to be seen (another namespace, or /proc hidden): nothing is known.
      {"no client", {{1, {"/sbin/init"}}}, "/srv/bbs/zendaro", ""},
      // Another program naming the mount point last is no client; a client of another mount
      // says nothing of this one.
      {"other programs",
       {{5, {"/usr/bin/ls", "/srv/bbs"}}, {6, {"/usr/sbin/glusterfs", "/srv/bbs2"}}},
       "/srv/bbs",
       ""},
      {"not glusterfs", {{6, {"/usr/sbin/glusterfs", "/srv/bbs2"}}}, "/srv/bbs2/z", ""},
      // The mount's own options tell, without a client: only direct I/O is missing.
      {"mountinfo tells",
       {},
       "/run/door dir/z",
       "zendaro: the door directory's mount /run/door dir (fuse.glusterfs srv:/v) lacks "
       "direct-io-mode=enable: nodes on other machines can read stale records under a lock "
       "and lose updates"},
  };
  for (const Case& c : cases) {
    // Built afresh for each case, so a client written for one, such as pid 812, cannot answer for
    // the next.
    FakeProc proc;
    for (const auto& [pid, argv] : c.processes) proc.Process(pid, argv);
    EXPECT_EQ(proc.WarningFor(c.directory), c.warning) << c.what;
  }
  // No /proc at all.
  EXPECT_EQ(LossyMountWarningFor("/srv/bbs", "/nonexistent-zendaro-proc"), "");
}

}  // namespace
}  // namespace zendaro
