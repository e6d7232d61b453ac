// pc98 as a user starts it: its help, and a headless boot to the idle shell without a
// screenshot, beside `true`, the cost of starting any process at all.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs argv with its output thrown away; true when it exits with 0.
bool Run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const bool spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return spawned && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const std::string kPc98 = std::string(NAVORA_PROGRAMS_DIR) + "/pc98";

void Spawn(benchmark::State& state, const std::vector<std::string>& args) {
  for (auto _ : state)
    if (!Run(args)) state.SkipWithError("the run failed");
}

void BM_True(benchmark::State& state) { Spawn(state, {"true"}); }
BENCHMARK(BM_True)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Pc98Help(benchmark::State& state) { Spawn(state, {kPc98, "--help"}); }
BENCHMARK(BM_Pc98Help)->Unit(benchmark::kMillisecond)->UseRealTime();

// The machine is set up by a first run before the timing starts.
void BM_Pc98HeadlessBootToTheIdleShell(benchmark::State& state) {
  std::string base = "/tmp/pc98-boot-XXXXXX";
  if (!mkdtemp(base.data())) std::abort();
  const std::string script = base + "/script";
  if (FILE* f = std::fopen(script.c_str(), "w")) std::fclose(f);
  const std::vector<std::string> args{kPc98, "--machine", base + "/m", "--headless", script};
  if (Run(args))
    Spawn(state, args);
  else
    state.SkipWithError("the machine cannot be set up");
  std::error_code ec;
  fs::remove_all(base, ec);
}
BENCHMARK(BM_Pc98HeadlessBootToTheIdleShell)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
