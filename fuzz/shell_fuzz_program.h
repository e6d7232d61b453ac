// The program that the shell's fuzz targets run in: a machine with drive A: over a fresh
// temporary directory, NAVORA.INI there naming A:\WORK\, A:\ICONS\ and A:\FOLDER.INI, the
// core services, and the file lists started.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/core_fuzz_program.h"
#include "shell/file_lists.h"

// Drive A:'s host directory.
inline std::string StartShellFuzzProgram() {
  std::string drive;
  StartBenchMachine("shell-fuzz", [&](const std::string& a) {
    drive = a;
    mkdir((a + "/WORK").c_str(), 0777);
    WriteHostFile(a + "/NAVORA.INI",
                  "[SYSTEM]\r\nSHELLPATH=A:\\\r\n[WORK]\r\nWORKPATH=A:\\WORK\\\r\nICONPATH=A:\\ICONS\\\r\n"
                  "[FOLDER]\r\nLINK_TABLE=A:\\FOLDER.INI\r\n");
  });
  StartCoreServices();
  InitFileLists();
  return drive;
}
