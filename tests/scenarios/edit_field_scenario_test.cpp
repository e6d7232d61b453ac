// The edit field end to end: the fixture program's window with a focused field, keys typed in
// the headless front end (a double-byte text among them), and the screen and the beeper log
// the run left.
#include <gtest/gtest.h>

#include <string>

#include "platform/beeper.h"
#include "platform/machine.h"
#include "platform/sjis.h"
#include "tests/helpers/window_fixture.h"
#include "tests/scenarios/text_cells.h"
#include "tests/window/window_run.h"

namespace {

using namespace fixture;
using cells::Attribute;
using cells::Cell;
using cells::CellWord;

TEST(EditFieldScenario, TypedTextIsEditedRecalledAndShownWithItsCaret) {
  winrun::Run run("edit-field");
  run.Put("b/RUN.BAT", std::string("@echo off\r\nA:\r\ncd \\NAVORA\r\nTILES ") + kFieldArgument + "\r\n");
  const std::string shot = run.dir() + "/field.png";
  ASSERT_EQ(run.Pc98({"--drive", "B:=" + run.dir() + "/b", "--", "B:\\RUN.BAT"},
                     {"program TILES " NAVORA_HELPERS_DIR "/window_fixture"},
                     "wait 500\ntext \"日本語ABC\"\nkey LEFT\nkey BS\ntext \"x\"\nkey RETURN\nkey HOMECLR\nkey F3\n"
                     "wait 500\nscreenshot " + shot + "\nkey ESC\nwait 200\n"),
            0);
  EXPECT_TRUE(run.Exists("field.png"));

  std::string error;
  ASSERT_NE(machine::Open(run.dir() + "/m/machine.state", machine::DefaultProfile(), &error),
            machine::OpenStatus::kFailed)
      << error;
  constexpr int kRow = kFieldY / 16, kColumn = kFieldX / 8;
  const std::string expected = std::string("日本語"_sj) + "AxC";
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Cell(kColumn + i, kRow), CellWord(expected, i));
    EXPECT_EQ(Attribute(kColumn + i, kRow), 0x01);
  }
  EXPECT_EQ(Cell(kColumn + 9, kRow), ' ');
  EXPECT_EQ(Attribute(kColumn + 9, kRow), 0x05);  // the caret after the text, in insert mode

  int warnings = 0;
  machine::Tone t{};
  for (uint32_t n = 0; n < beeper::LogCount() && beeper::LogEntry(n, &t); ++n) warnings += t.on == 0;
  EXPECT_EQ(warnings, 1);  // F3's, at the end of the template
  machine::Close();
}

}  // namespace
