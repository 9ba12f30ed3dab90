#pragma once
// Publishing a node's local console to a SysOp's monitor (`zendaro --monitor`), as the door
// sees it.
#include <string>

namespace zendaro {

class Monitor {
 public:
  virtual ~Monitor() = default;
  // Offers the local screen and the SysOp's keys of node `node` (0: the node is named by the
  // process id) on the call of `caller`, until the door ends. False when it cannot be offered
  // safely; the visit goes on without it.
  virtual bool Publish(int node, const std::string& caller) = 0;
  // After a Publish that failed because another visit already serves the node: its process
  // id, or -1 when it is live but cannot be named. 0 otherwise.
  virtual long OtherVisitOnNode() const { return 0; }
};

}  // namespace zendaro
