// The program that the platform's DOS fuzz targets run in: an anonymous machine with drive A:
// over a fresh temporary directory, beside a directory "outside" that holds one file and that
// nothing done on drive A: may change. fill writes into drive A:'s host directory first.
#pragma once
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/machine_dir.h"
#include "tests/helpers/temp_tree.h"

struct FuzzDrive {
  std::string root, drive, outside;
  machine_dir::Config config;
};

inline void TouchHostFile(const std::string& path, const char* text = "") {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fputs(text, f);
    std::fclose(f);
  }
}

template <typename Fill>
FuzzDrive StartDriveFuzzProgram(const char* name, Fill fill) {
  FuzzDrive d;
  d.root = MakeTempTree(name);
  d.outside = d.root + "/outside";
  mkdir(d.outside.c_str(), 0777);
  TouchHostFile(d.outside + "/secret.txt");
  machine::CreateAnonymous(machine::DefaultProfile());
  d.config = machine_dir::Default(d.root);
  d.drive = d.config.drives[0].host_dir;
  mkdir(d.drive.c_str(), 0777);
  fill(d.drive);
  machine_dir::ApplyDrives(d.config);
  dos::StartProgram();
  return d;
}

// Whether the directory outside still holds just what it was made with.
inline bool OutsideUntouched(const FuzzDrive& d) {
  DIR* dir = opendir(d.outside.c_str());
  if (!dir) return false;
  int n = 0;
  while (readdir(dir)) ++n;
  closedir(dir);
  return n == 3;  // ".", ".." and secret.txt
}
