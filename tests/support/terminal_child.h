#pragma once
// A child process on a pseudo-terminal: its controlling terminal, standard input and output
// are the slave of a PtyPair (TERM=xterm-256color, a UTF-8 locale), and the parent plays the
// terminal's user on the master.
#include <sys/types.h>

#include <functional>
#include <string>

#include "support/pty_pair.h"

namespace zendaro::test {

// Forks a child that runs `body` on the slave of `pty` and exits with its result.
pid_t StartOnTerminal(PtyPair& pty, const std::function<int()>& body);

// Collects what the child writes to the terminal until it exits (`onOutput` sees all of it
// so far, every few milliseconds) and returns its exit code: 99 when a signal ended it, 98
// when it did not end within ten seconds and was killed.
int AwaitTerminalChild(PtyPair& pty, pid_t pid, std::string* output,
                       const std::function<void(const std::string&)>& onOutput = nullptr);

// StartOnTerminal, then AwaitTerminalChild.
int RunOnTerminal(PtyPair& pty, const std::function<int()>& body, std::string* output,
                  const std::function<void(const std::string&)>& onOutput = nullptr);

}  // namespace zendaro::test
