#pragma once
// `zendaro --monitor [NODE]`: the SysOp's view of a node that runs without a terminal of its
// own. With NODE it attaches to that node of the door directory (the current directory),
// shows its 80x25 local screen with the same terminal view the door uses and sends the
// SysOp's keys to it; Ctrl-] (named on the line under the screen) or closing the terminal
// detaches and leaves the visit running. Without NODE it lists the running nodes.
#include <ostream>
#include <string>
#include <vector>

namespace zendaro {

// The key that detaches the monitor: Ctrl-], which the door has no use for.
constexpr char kDetachKey = '\x1d';

// `args`: what followed "--monitor". The process's exit code: 0; 1 with the reason on
// standard error when the node cannot be watched; 2 for arguments that are no node number.
int RunMonitor(const std::vector<std::string>& args);

// The running nodes of `directory` with their callers and how long they have been on, or a
// line saying there are none. Sockets left by nodes that are gone are passed over.
void ListNodes(const std::string& directory, std::ostream& out);

}  // namespace zendaro
