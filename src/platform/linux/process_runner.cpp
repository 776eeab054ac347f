// Child processes on Linux: found on PATH, both output streams drained together so neither pipe
// can fill up and stall the child.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "lib/files.h"
#include "platform/host.h"

// The current environment, passed to the child unchanged.
extern char** environ;

namespace halvex::platform {

Result<ProcessOutput> host_run(std::string_view program, const std::vector<std::string>& args) {
  int out_pipe[2], err_pipe[2];
  // O_CLOEXEC keeps the pipe ends out of the child. The dup2 copies onto 1 and 2 are plain
  // descriptors and stay open.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return fail(os_message({errno, std::generic_category()}));
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
    int e = errno;
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    return fail(os_message({e, std::generic_category()}));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child reads end-of-file on stdin instead of sharing the caller's input.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);

  std::string prog(program);
  std::vector<char*> argv;
  argv.push_back(prog.data());
  // Copied because posix_spawnp wants mutable char* strings, which const args cannot provide.
  std::vector<std::string> copies(args);
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  // Searches PATH and returns an error number directly, not through errno.
  int rc = posix_spawnp(&pid, prog.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (rc != 0) {
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    return fail(os_message({rc, std::generic_category()}));
  }

  ProcessOutput result;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_count = 2;
  char buf[65536];
  while (open_count > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      // A poll failure other than EINTR stops collecting. The output gathered so far is kept, and
      // the pipes are closed below.
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // POLLHUP and POLLERR are read too, so the read that returns 0 or fails can close that
      // stream.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  int status = 0;
  // The child is always reaped, even when reading stopped early.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  // exit_code is set only on a normal exit. A child killed by a signal leaves it at
  // ProcessOutput's default.
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  return result;
}

}  // namespace halvex::platform
