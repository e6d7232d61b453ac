// A temporary host directory for a benchmark or a fuzz target, removed with all it holds
// when the program ends (tests remove theirs in their fixtures).
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

inline std::string MakeTempTree(const std::string& name) {
  struct Made {
    std::vector<std::string> dirs;
    ~Made() {
      std::error_code ec;
      for (const std::string& d : dirs) std::filesystem::remove_all(d, ec);
    }
  };
  static Made made;
  std::string dir = "/tmp/" + name + "-XXXXXX";
  if (!mkdtemp(dir.data())) abort();
  made.dirs.push_back(dir);
  return dir;
}
