// pc98 as its own host process, as a user starts it (NAVORA_PROGRAMS_DIR names its directory).
#pragma once
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

// Runs pc98 with args; answers its exit status, or -1.
inline int RunPc98(std::vector<std::string> args) {
  args.insert(args.begin(), std::string(NAVORA_PROGRAMS_DIR) + "/pc98");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
