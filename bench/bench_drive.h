// A machine for a benchmark: anonymous, in virtual time, with a fresh temporary host
// directory as drive A:. fill writes the files the benchmark needs into that directory
// before DOS sees the drive.
#pragma once
#include <sys/stat.h>

#include <string>

#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/machine_dir.h"
#include "tests/helpers/temp_tree.h"

template <typename Fill>
void StartBenchMachine(const char* name, Fill fill) {
  const std::string base = MakeTempTree(name);
  machine::CreateAnonymous(machine::DefaultProfile());
  clock::UseVirtualTime(0);
  machine_dir::Config c = machine_dir::Default(base);
  const std::string a = c.drives[0].host_dir;
  mkdir(a.c_str(), 0777);
  fill(a);
  machine_dir::ApplyDrives(c);
  dos::StartProgram();
}
