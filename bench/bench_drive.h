// A machine for a benchmark: anonymous, in virtual time, with a fresh temporary host
// directory as drive A:. fill writes the files the benchmark needs into that directory
// before DOS sees the drive; answers the machine's configuration. The fuzz targets of the
// shell start their programs the same way.
#pragma once
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/file_service.h"
#include "core/graphics.h"
#include "core/main_loop.h"
#include "core/memory_manager.h"
#include "core/message_bus.h"
#include "core/window_hooks.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/ivt.h"
#include "platform/machine.h"
#include "platform/machine_dir.h"
#include "shell/folder_class.h"
#include "tests/helpers/temp_tree.h"
#include "window/client_calls.h"
#include "window/window_ids.h"
#include "window/window_manager.h"

template <typename Fill>
machine_dir::Config StartBenchMachine(const char* name, Fill fill) {
  const std::string base = MakeTempTree(name);
  machine::CreateAnonymous(machine::DefaultProfile());
  clock::UseVirtualTime(0);
  machine_dir::Config c = machine_dir::Default(base);
  const std::string a = c.drives[0].host_dir;
  mkdir(a.c_str(), 0777);
  fill(a);
  machine_dir::ApplyDrives(c);
  dos::StartProgram();
  return c;
}

inline void WriteHostFile(const std::string& path, const char* text) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fputs(text, f);
    std::fclose(f);
  }
}

// A program on the machine: the bus in vector 40h with the memory manager and the file
// service, which reads A:\NAVORA.INI.
inline void StartCoreServices() {
  dos::SetMasterVariable("NVR_INI", "A:\\");
  dos::StartProgram();
  ivt::ResetThunks();
  ResetMessageBus();
  winsys::Install({});
  InstallServiceVector(CoreDispatch);
  RegisterClassProc(SVC_MEMORY, -1, MemoryManagerProc);
  RegisterClassProc(SVC_FILE, -1, FileServiceProc);
  if (SendToClass(SVC_MEMORY, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0) != 0 ||
      SendToClass(SVC_FILE, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0) != 0)
    std::abort();
}

// The core services over A:\BIG, a folder of a thousand empty files. The host folder is
// made once; the machine, the bus and the services for each run, since other benchmarks set
// up machines of their own.
inline void StartServicesOverAThousandFiles() {
  static std::string base;
  if (base.empty()) {
    base = MakeTempTree("thousand-bench");
    const std::string a = base + "/drive-a";
    mkdir(a.c_str(), 0777);
    mkdir((a + "/big").c_str(), 0777);
    mkdir((a + "/work").c_str(), 0777);
    WriteHostFile(a + "/NAVORA.INI", "[SYSTEM]\r\nSHELLPATH=A:\\\r\n[WORK]\r\nWORKPATH=A:\\WORK\\\r\n");
    for (int i = 0; i < 1000; ++i) WriteHostFile(a + "/big/file" + std::to_string(i) + ".dat", "");
  }
  machine::CreateAnonymous(machine::DefaultProfile());
  machine_dir::ApplyDrives(machine_dir::Default(base));
  StartCoreServices();
}

// The bus in vector 40h with the memory manager, the graphics service and the window
// manager, created.
inline void StartWindowServices() {
  ivt::ResetThunks();
  ResetMessageBus();
  InstallServiceVector(CoreDispatch);
  RegisterClassProc(SVC_MEMORY, -1, MemoryManagerProc);
  SendToClass(SVC_MEMORY, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
  RegisterClassProc(SVC_GRAPHICS, -1, GraphicsServiceProc);
  RegisterClassProc(SVC_WINDOW, -1, WindowManagerProc);
  SendToClass(SVC_WINDOW, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
}

// A window program on a fresh bench machine.
inline void StartBenchWindowProgram(const char* name) {
  StartBenchMachine(name, [](const std::string&) {});
  StartWindowServices();
}

// On a program whose core services stand, with A:\NAVORA.INI naming the desktop and dust
// directories: the event queue, the graphics service, the window manager, and FolderProc on
// the desktop's and the folders' classes, initialised.
inline void StartFolderClasses() {
  ResetMainLoop();
  RegisterClassProc(SVC_INPUT, -1, EventQueueProc);
  RegisterClassProc(SVC_GRAPHICS, -1, GraphicsServiceProc);
  RegisterClassProc(SVC_WINDOW, -1, WindowManagerProc);
  SendToClass(SVC_WINDOW, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
  RegisterClassProc(CLS_DESKTOP, -1, FolderProc);
  RegisterClassProc(CLS_FOLDER, -1, FolderProc);
  SendToClass(CLS_FOLDER, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
}

// The thousand files with A:\NAVORA.INI naming A:\DESK\ and A:\DUST\, the folder classes and
// the desktop, whose handle it answers. source, when given, is the oldest event source.
inline WindowHandle StartFoldersOverAThousandFiles(ClassProc source = nullptr) {
  static constexpr char kIni[] =
      "[SYSTEM]\r\nSHELLPATH=A:\\\r\n[WORK]\r\nWORKPATH=A:\\WORK\\\r\n"
      "[FOLDER]\r\nDESKTOP_DIRECTRY=A:\\DESK\\\r\nDUST_DIRECTRY=A:\\DUST\\\r\n";
  StartServicesOverAThousandFiles();
  for (const char* dir : {"A:\\DESK", "A:\\DUST"}) dos::MakeDir(dir);
  uint16_t h = 0, done = 0;
  dos::Create("A:\\NAVORA.INI", 0, &h);
  dos::Write(h, kIni, sizeof kIni - 1, &done);
  dos::Close(h);
  if (source) RegisterClassProc(SVC_INPUT, -1, source);
  StartFolderClasses();
  return CreateWindow(CLS_DESKTOP, 15, 0, 0, 640, 400, 0x33, 0, 0);
}
