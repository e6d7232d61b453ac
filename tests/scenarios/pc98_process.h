// pc98 as its own host process, as a user starts it (NAVORA_PROGRAMS_DIR names its directory).
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

// Runs pc98 (the build's, or the one at program) with args and the host environment changed by
// env ("NAME=value" sets, "NAME" unsets); answers its exit status, and what it wrote on
// standard error in *err.
inline int RunPc98(std::vector<std::string> args, std::string* err = nullptr, const std::vector<std::string>& env = {},
                   const std::string& program = NAVORA_PROGRAMS_DIR "/pc98") {
  namespace fs = std::filesystem;
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e) vars.push_back(*e);
  for (const std::string& change : env) {
    const std::string name = change.substr(0, change.find('='));
    std::erase_if(vars, [&](const std::string& v) { return v.compare(0, name.size() + 1, name + "=") == 0; });
    if (change.find('=') != std::string::npos) vars.push_back(change);
  }
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  const std::string err_path = fs::temp_directory_path() / ("pc98-err-" + std::to_string(getpid()));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned == 0) waitpid(pid, &status, 0);
  if (err) {
    std::ostringstream text;
    text << std::ifstream(err_path, std::ios::binary).rdbuf();
    *err = text.str();
  }
  fs::remove(err_path);
  return spawned == 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
