// A real run of the installed shell as it ships, in place of the test build, with the text
// screen it left and the screenshots it took read back.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "tests/shell/plan_run.h"
#include "tests/shell/text_cells.h"

using Image = std::vector<pngtest::Rgb>;

class InstalledShellRun : public PlanRun {
 protected:
  explicit InstalledShellRun(const char* prefix) : PlanRun(prefix) {}
  void SetUp() override {
    PlanRun::SetUp();
    const std::filesystem::path navora = dir_ + "/bin/navora";
    std::filesystem::remove(navora);
    std::filesystem::create_symlink(NAVORA_PROGRAMS_DIR "/navora", navora);
  }

  // The text screen the run left, one vector of cell words a row.
  std::vector<std::vector<uint16_t>> Rows() const {
    std::vector<std::vector<uint16_t>> rows;
    std::string error;
    if (machine::Open(dir_ + "/m/machine.state", machine::DefaultProfile(), &error) == machine::OpenStatus::kFailed)
      return rows;
    for (int row = 0; row < 25; ++row) rows.push_back(textcells::TextRow(row));
    machine::Close();
    return rows;
  }

  // The lines stand one a row from text row first, each at the same column.
  static void ExpectLines(const std::vector<std::vector<uint16_t>>& rows, int first,
                          const std::vector<std::string>& lines) {
    ASSERT_GE(rows.size(), first + lines.size());
    long column = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
      std::vector<uint16_t> want = textcells::TextCells(lines[i].c_str());
      while (!want.empty() && want.back() == ' ') want.pop_back();
      const std::vector<uint16_t>& row = rows[first + i];
      const auto at = std::search(row.begin(), row.end(), want.begin(), want.end());
      ASSERT_NE(at, row.end()) << "row " << first + i << ": " << lines[i];
      if (column < 0) column = at - row.begin();
      EXPECT_EQ(at - row.begin(), column) << lines[i];
    }
  }

  std::string Read(const std::string& rel) const {
    std::ifstream in(dir_ + "/" + rel, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// The pixels of a rectangle that differ between two screens.
inline int Differing(const Image& a, const Image& b, int x, int y, int w, int h) {
  int n = 0;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) n += !Same(a[j * pngtest::kW + i], b[j * pngtest::kW + i]);
  return n;
}
