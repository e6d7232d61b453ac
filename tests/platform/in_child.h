// A body run in a child process, as a program of its own runs on the machine (a reset ends it
// with the reset status).
#pragma once
#include <sys/wait.h>
#include <unistd.h>

namespace testchild {

// Runs body in a child process and answers its exit status.
template <typename F>
int InChild(F body) {
  const pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testchild
