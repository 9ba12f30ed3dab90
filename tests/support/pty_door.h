#pragma once
// Runs the built door (ZENDARO_BINARY) as a child process with the caller's line on a
// pseudo-terminal (or a loopback TCP connection), and drives it as a caller would: expect text,
// send bytes, hang up.
//
//   PtyDoor door(PtyDoor::Mode::kDevice);
//   WriteFile(dir + "/ZENDARO.INI", "COM1=" + door.SlavePath() + "\r\n");
//   ASSERT_TRUE(door.Start(dir, {"PCBOARD.SYS"}, {"PATH=/usr/bin:/bin"}));
//   ASSERT_TRUE(door.Expect("Press Enter", 10)) << door.Output();
//   door.Send("\r");
//   EXPECT_EQ(door.WaitExit(10), 0);
//
// No sleeps: Expect and WaitExit poll the master and the child until the text appears, the
// child ends or the timeout (a safety bound only) runs out. The child is killed when the
// PtyDoor goes.
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "support/loopback.h"
#include "support/pty_pair.h"

namespace zendaro::test {

class PtyDoor {
 public:
  enum class Mode {
    kStdio,   // the child's standard input and output are the pty slave ("stdio" line), which
              // is also its controlling terminal: a hang-up sends it SIGHUP
    kDevice,  // the child opens SlavePath() as its serial device; its standard input, output
              // and error are /dev/null and it has no controlling terminal
    kSocket,  // the child's descriptor kSocketFd is its end of a loopback TCP connection, as
              // a BBS host hands over a telnet caller ("fd:3"); standard streams as kDevice
  };
  static constexpr int kSocketFd = 3;
  static constexpr int kTimedOut = -1000;

  explicit PtyDoor(Mode mode);
  ~PtyDoor();
  PtyDoor(const PtyDoor&) = delete;
  PtyDoor& operator=(const PtyDoor&) = delete;

  // Standard error goes to this file (created or emptied) instead of /dev/null. Before Start.
  void SetStandardError(const std::string& path) { stderrPath_ = path; }
  // The slave device, to name in the door's settings before Start (kDevice).
  const std::string& SlavePath() const { return pty_.slavePath(); }
  // Starts `binary` in `directory` with `args` (after the program name) and exactly the
  // environment `environment` ("NAME=value"). False when the pty or the child failed.
  bool Start(const std::string& directory, const std::vector<std::string>& args,
             const std::vector<std::string>& environment,
             const std::string& binary = ZENDARO_BINARY);
  // Reads the caller's side until `text` appears after the previous match; false when the
  // child ended or `timeoutSeconds` passed first.
  bool Expect(const std::string& text, double timeoutSeconds);
  // Waits for the first of `texts` to appear after the previous match (the earliest one when
  // several have): its index, or -1 when the child ended or `timeoutSeconds` passed first.
  // `before` gets what came between the previous match and this one.
  int ExpectAny(const std::vector<std::string>& texts, double timeoutSeconds,
                std::string* before = nullptr);
  // Types bytes as the caller.
  void Send(const std::string& bytes);
  // Types what the line takes at once, never waiting: how many of `bytes` went.
  size_t Offer(const std::string& bytes);
  // The caller hangs up: the master closes.
  void HangUp();
  // Waits for the child to end (still reading its output): its exit code, 128 + the signal
  // when a signal ended it, or kTimedOut.
  int WaitExit(double timeoutSeconds);
  // The same without reading anything: a caller who has stopped reading waits for the end.
  int WaitExitUnread(double timeoutSeconds);
  bool Running() const { return pid_ > 0 && !exited_; }
  // Everything the caller received so far.
  const std::string& Output() const { return output_; }
  pid_t pid() const { return pid_; }

 private:
  // Reads what the master has, waiting up to `seconds` for the first bytes; false when the
  // child has ended (or the master is gone) and nothing more can come.
  bool Pump(double seconds);
  bool Reap(bool wait);
  // The reaped child's exit code, or 128 + its signal.
  int ExitCode() const;
  // The caller's end: the pty master, or the caller's end of the connection.
  int CallerFd() const;

  Mode mode_;
  std::string stderrPath_;
  PtyPair pty_;
  std::unique_ptr<LoopbackConnection> tcp_;  // kSocket only
  pid_t pid_ = -1;
  int pidFd_ = -1;
  bool exited_ = false;
  int status_ = 0;
  std::string output_;
  size_t searchFrom_ = 0;
};

}  // namespace zendaro::test
