// A folder of a thousand files listed through the file service, as the shell's file
// pickers and queries do: one FILE_FIND message per name.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/file_service.h"
#include "core/memory_manager.h"
#include "core/message_bus.h"
#include "core/window_hooks.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/machine_dir.h"
#include "tests/helpers/temp_tree.h"

namespace {

void WriteHostFile(const std::string& path, const char* text) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fputs(text, f);
    std::fclose(f);
  }
}

// The host folder is made once; the machine, the bus and the service for each run, since
// other benchmarks set up machines of their own.
void ServiceOverAThousandFiles() {
  static std::string base;
  if (base.empty()) {
    base = MakeTempTree("file-service-bench");
    const std::string a = base + "/drive-a";
    mkdir(a.c_str(), 0777);
    mkdir((a + "/big").c_str(), 0777);
    mkdir((a + "/work").c_str(), 0777);
    WriteHostFile(a + "/NAVORA.INI", "[SYSTEM]\r\nSHELLPATH=A:\\\r\n[WORK]\r\nWORKPATH=A:\\WORK\\\r\n");
    for (int i = 0; i < 1000; ++i) WriteHostFile(a + "/big/file" + std::to_string(i) + ".dat", "");
  }
  machine::CreateAnonymous(machine::DefaultProfile());
  machine_dir::ApplyDrives(machine_dir::Default(base));
  dos::StartProgram();
  ResetMessageBus();
  winsys::Install({});
  InstallServiceVector(CoreDispatch);
  RegisterClassProc(SVC_MEMORY, -1, MemoryManagerProc);
  SendToClass(SVC_MEMORY, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
  RegisterClassProc(SVC_FILE, -1, FileServiceProc);
  if (SendToClass(SVC_FILE, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0) != 0) std::abort();
}

void BM_FindAThousandFilesThroughTheService(benchmark::State& state) {
  ServiceOverAThousandFiles();
  char found[kFoundPathSize];
  for (auto _ : state) {
    int n = 0;
    for (uint16_t next = 0; FsFindPath("A:\\BIG\\*.DAT", next, found, sizeof found) == 0; next = 1) ++n;
    if (n != 1000) state.SkipWithError("not every file was found");
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FindAThousandFilesThroughTheService)->Unit(benchmark::kMillisecond);

}  // namespace
