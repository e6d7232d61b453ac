// Host processes that the machine's programs start: the command interpreter, the program
// runs and host programs. Each one ends when the process that started it does, so that
// nothing is left running on the machine after a kill -9 of pc98 or of the interpreter.
#pragma once
#include <sys/types.h>

namespace childproc {

struct Options {
  bool own_group = false;       // a process group of its own, whose id is its pid
  const char* dir = nullptr;    // the working directory; null keeps the parent's
  int output_fd = -1;           // when set: standard output and error go there, input is /dev/null
};

// Starts argv[0] (a path) with the argument vector argv (null-terminated) and environ; -1 with
// errno set when it could not be started.
pid_t Start(char* const* argv, const Options& options);

}  // namespace childproc
