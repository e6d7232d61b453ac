// A real run of the shell whose F10 carries out A:\PLAN.TXT: pc98 boots a machine whose
// NAVORA.EXE is that test build (found through NAVORA_BIN), and the screenshots are read back.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/png_decode.h"
#include "tests/shell/plan_machine.h"
#include "tests/scenarios/pc98_process.h"

class PlanRun : public testing::Test {
 protected:
  explicit PlanRun(const char* prefix) : prefix_(prefix) {}
  // shell: the program that runs as navora in place of the plan shell.
  PlanRun(const char* prefix, std::string shell) : prefix_(prefix), shell_(std::move(shell)) {}

  void SetUp() override {
    namespace fs = std::filesystem;
    const char* base = std::getenv("NAVORA_TEST_TMP");
    // One directory per test, since ctest runs them side by side.
    dir_ = std::string(base ? base : "/tmp") + "/" + prefix_ + "-" +
           testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    PreparePlanMachine(dir_, shell_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void Put(const std::string& rel, const std::string& bytes) const {
    const std::filesystem::path path = dir_ + "/" + rel;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  int Run(const std::vector<std::string>& args, const std::string& script) const {
    Put("script", script);
    std::vector<std::string> all{"--machine", dir_ + "/m", "--headless", dir_ + "/script"};
    all.insert(all.end(), args.begin(), args.end());
    return RunPc98(all, nullptr, {}, dir_ + "/bin/pc98");
  }

  std::string Shot(const std::string& name) const { return "screenshot " + dir_ + "/" + name + "\n"; }

  // The bytes of a file below the test's directory; empty when there is none.
  std::string Contents(const std::string& rel) const {
    std::ifstream in(dir_ + "/" + rel, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  std::vector<pngtest::Rgb> Pixels(const std::string& name) const {
    std::vector<pngtest::Rgb> pixels;
    EXPECT_TRUE(pngtest::DecodePng(dir_ + "/" + name, &pixels)) << name;
    pixels.resize(pngtest::kW * pngtest::kH);
    return pixels;
  }

  std::string prefix_;
  std::string shell_ = std::string(NAVORA_HELPERS_DIR) + "/plan/navora";
  std::string dir_;
};

inline bool Same(const pngtest::Rgb& p, const pngtest::Rgb& q) { return p.r == q.r && p.g == q.g && p.b == q.b; }

// The smallest rectangle {x1, y1, x2, y2} of the pixels that differ between two screens, the
// clock's corner of the menu bar and the 16 by 16 squares from the pointer places in skip left
// out; x2 is -1 when no pixel differs.
inline std::vector<int> ChangedBox(const std::vector<pngtest::Rgb>& a, const std::vector<pngtest::Rgb>& b,
                                   const std::vector<std::pair<int, int>>& skip = {}) {
  std::vector<int> box{pngtest::kW, pngtest::kH, -1, -1};
  for (int y = 0; y < pngtest::kH; ++y)
    for (int x = 0; x < pngtest::kW; ++x) {
      if (y < 16 && x >= 472) continue;
      bool skipped = false;
      for (const auto& [sx, sy] : skip) skipped |= x >= sx && x < sx + 16 && y >= sy && y < sy + 16;
      if (skipped || Same(a[y * pngtest::kW + x], b[y * pngtest::kW + x])) continue;
      box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    }
  return box;
}
