// A real run of the shell whose F10 carries out A:\PLAN.TXT: pc98 boots a machine whose
// NAVORA.EXE is that test build (found through NAVORA_BIN), and the screenshots are read back.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/platform/png_decode.h"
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
    // The build's programs beside the test build as navora: pc98 sets NAVORA_BIN to its own
    // directory, so it is linked there by name.
    const fs::path bin = dir_ + "/bin";
    fs::create_directories(bin);
    for (const auto& e : fs::directory_iterator(NAVORA_PROGRAMS_DIR)) {
      const std::string name = e.path().filename();
      if (name == "pc98") {
        std::error_code ec;
        fs::create_hard_link(e.path(), bin / name, ec);
        if (ec) fs::copy_file(e.path(), bin / name);
      } else if (name != "navora") {
        fs::create_symlink(e.path(), bin / name);
      }
    }
    fs::create_symlink(shell_, bin / "navora");
    // Drive A: as the installer leaves it.
    const fs::path a = dir_ + "/m/drive-a";
    const std::string programs = NAVORA_PROGRAMS_DIR;
    fs::create_directories(a);
    fs::copy(programs + "/dist/AUTOEXEC.BAT", a / "AUTOEXEC.BAT");
    fs::copy(programs + "/dist/NAVORA", a / "NAVORA", fs::copy_options::recursive);
    for (const char* d : {"DESKTOP", "DUST", "WORK", "SCRSAVE"}) fs::create_directories(a / "NAVORA" / d);
    Put("m/drive-a/NAVORA/NVR.BAT", "");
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
