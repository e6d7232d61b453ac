// The program that the core's fuzz targets run in (and the shell's, on a NAVORA.INI of their own): a machine with drive A: over a fresh
// temporary directory, NAVORA.INI there naming A:\WORK\, and the core services started.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/bench_drive.h"
#include "core/memory_manager.h"

// Drive A:'s host directory.
inline std::string StartCoreFuzzProgram() {
  std::string drive;
  StartBenchMachine("core-fuzz", [&](const std::string& a) {
    drive = a;
    mkdir((a + "/WORK").c_str(), 0777);
    WriteHostFile(a + "/NAVORA.INI", "[SYSTEM]\r\nSHELLPATH=A:\\\r\n[WORK]\r\nWORKPATH=A:\\WORK\\\r\n");
  });
  StartCoreServices();
  return drive;
}

inline void WriteHostBytes(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// The bytes of a host file, or "<missing>".
inline std::string ReadFuzzFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The memory manager's free bytes (kind 0).
inline uint32_t FreeBytes() {
  uint32_t k0 = 0, k1 = 1, k2 = 2;
  if (GetMemoryStatus(&k0, &k1, &k2) != 0) std::abort();
  return k0;
}
