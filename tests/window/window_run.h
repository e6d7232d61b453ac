// One headless run of pc98 on a fresh machine directory set up from the distribution, and
// what the run left on the machine's screen.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/compose.h"
#include "platform/machine.h"
#include "platform/mem.h"
#include "tests/scenarios/pc98_process.h"

namespace winrun {

class Run {
 public:
  explicit Run(const std::string& name) {
    const char* base = std::getenv("NAVORA_TEST_TMP");
    const std::string root = std::string(base ? base : "/tmp") + "/window-run-" + name;
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    dir_ = root;
  }
  ~Run() { std::filesystem::remove_all(dir_); }

  const std::string& dir() const { return dir_; }

  void Put(const std::string& rel, const std::string& bytes) const {
    const std::filesystem::path path = dir_ + "/" + rel;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  bool Exists(const std::string& rel) const { return std::filesystem::exists(dir_ + "/" + rel); }

  // pc98 on the machine m with machine.cfg lines after "drive A: drive-a", the script, and
  // args; its exit status.
  int Pc98(std::vector<std::string> args, const std::vector<std::string>& cfg, const std::string& script) const {
    std::string lines = "drive A: drive-a\n";
    for (const std::string& l : cfg) lines += l + "\n";
    Put("m/machine.cfg", lines);
    Put("script", script);
    args.insert(args.begin(), {"--machine", dir_ + "/m", "--headless", dir_ + "/script"});
    return RunPc98(std::move(args));
  }

  // The palette indices of the screen pixels the run left.
  std::vector<int> Pixels(const std::vector<std::pair<int, int>>& points) const {
    std::string error;
    std::vector<int> out;
    if (machine::Open(dir_ + "/m/machine.state", machine::DefaultProfile(), &error) == machine::OpenStatus::kFailed)
      return out;
    for (const auto& [x, y] : points) out.push_back(display::PlaneIndexAt(machine::Get(), x, y));
    machine::Close();
    return out;
  }

  // The low bytes of n text cells of text_row from column: the characters the run left.
  std::string Text(int text_row, int column, int n) const {
    std::string error, out;
    if (machine::Open(dir_ + "/m/machine.state", machine::DefaultProfile(), &error) == machine::OpenStatus::kFailed)
      return out;
    for (int i = 0; i < n; ++i)
      out += static_cast<char>(mem::Read8(mem::kTextSeg, static_cast<uint16_t>(text_row * 160 + (column + i) * 2)));
    machine::Close();
    return out;
  }

 private:
  std::string dir_;
};

}  // namespace winrun
