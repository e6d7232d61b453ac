#include "platform/child_process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

extern char** environ;

namespace childproc {
namespace {

// Between fork and exec only async-signal-safe calls: the parent may have threads.
[[noreturn]] void BecomeChild(char* const* argv, const Options& o, pid_t parent, int report_fd) {
  // The parent may have ended before the death signal was armed: then it never comes.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
  if (o.own_group) setpgid(0, 0);
  if (o.output_fd >= 0) {
    const int null_fd = open("/dev/null", O_RDONLY);
    if (null_fd < 0 || dup2(null_fd, 0) < 0 || dup2(o.output_fd, 1) < 0 || dup2(o.output_fd, 2) < 0) _exit(127);
  }
  if (o.dir && chdir(o.dir) != 0) {
    const int err = errno;
    (void)!write(report_fd, &err, sizeof err);
    _exit(127);
  }
  execve(argv[0], argv, environ);
  const int err = errno;
  (void)!write(report_fd, &err, sizeof err);
  _exit(127);
}

}  // namespace

pid_t Start(char* const* argv, const Options& options) {
  // The child tells through this pipe why exec failed; it closes unread when exec works.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) BecomeChild(argv, options, parent, report[1]);
  close(report[1]);
  if (pid < 0) {
    const int err = errno;
    close(report[0]);
    errno = err;
    return -1;
  }
  // Set here too, so that the group exists before the parent signals it.
  if (options.own_group) setpgid(pid, pid);
  int err = 0;
  ssize_t got;
  while ((got = read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (got > 0) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    errno = err;
    return -1;
  }
  return pid;
}

}  // namespace childproc
