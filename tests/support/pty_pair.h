#pragma once
// A pseudo-terminal pair for tests: the master plays the caller's modem, the slave is the
// device the door opens. Closing the master is the caller hanging up.
#include <string>

namespace zendaro::test {

class PtyPair {
 public:
  // Opens a master (non-blocking, close-on-exec) and names its slave; the slave is raw.
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool ok() const { return master_ >= 0; }
  int master() const { return master_; }
  const std::string& slavePath() const { return slavePath_; }
  // Keeps a slave descriptor open in this process (so the slave's settings persist between
  // opens and a hang-up is not seen before the test means it). -1 when it cannot.
  int HoldSlave();
  // Closes the held slave: once no one else has it open, the master reports the hang-up
  // after the last bytes written to the slave have been read.
  void ReleaseSlave();
  void CloseMaster();
  // Everything readable on the master within `timeoutSeconds` until `count` bytes came.
  std::string ReadMaster(size_t count, double timeoutSeconds);
  void WriteMaster(const std::string& bytes);

 private:
  int master_ = -1;
  int heldSlave_ = -1;
  std::string slavePath_;
};

// Writes all of `bytes` to `fd` (blocking or not), unless it fails for good.
void WriteAll(int fd, const std::string& bytes);

}  // namespace zendaro::test
