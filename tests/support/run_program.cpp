/*
 * Forks and executes a program, collects its output through two pipes and turns its wait status
 * into an exit code. The parent drains both pipes in one poll loop and only then reaps the child.
 * On a failed setup or a timeout, exitCode keeps its initial kTimedOut.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "env/clock.h"
#include "os/system_clock.h"

namespace zendaro::test {

ProgramResult RunProgram(const std::string& directory, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment, const std::string& binary,
                         double timeoutSeconds) {
  ProgramResult result;
  int outPipe[2], errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0) return result;
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    ::close(outPipe[0]);
    ::close(outPipe[1]);
    return result;
  }
  std::vector<std::string> argStore{binary};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<std::string> envStore = environment;
  // These pointers refer into argStore and envStore, so neither may change once they are taken.
  std::vector<char*> argv, envp;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    int devNull = ::open("/dev/null", O_RDONLY);
    dup2(devNull, 0);
    // The dup2 copies do not carry close-on-exec, so the program keeps them while the original
    // pipe ends close at execve.
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    // 126 means the directory could not be entered, 127 that execve failed; _exit skips the exit
    // handlers copied from the parent.
    if (chdir(directory.c_str()) != 0) _exit(126);
    execve(binary.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  if (pid < 0) {
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    return result;
  }
  // Both pipes are read until the child has closed them (it has ended, or a child of its own
  // still holds them: the deadline covers that).
  const double deadline = MonotonicSeconds() + timeoutSeconds;
  // Both are polled together because a child blocked on one full pipe would never finish the
  // other.
  struct pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  bool timedOut = false;
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    const double left = deadline - MonotonicSeconds();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    int rc = poll(fds, 2, static_cast<int>(left * 1000) + 1);
    if (rc < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
      if (got > 0) {
        sinks[i]->append(buf, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        // poll ignores negative descriptors, so a finished pipe drops out while the other is still
        // read.
        fds[i].fd = -1;
      }
    }
  }
  for (auto& fd : fds)
    if (fd.fd >= 0) ::close(fd.fd);
  // Without the kill, the waitpid below could block on a child still running.
  if (timedOut) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut) return result;
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  // A child ended by SIGKILL (9) reports 137.
  if (WIFSIGNALED(status)) result.exitCode = 128 + WTERMSIG(status);
  return result;
}

}  // namespace zendaro::test
