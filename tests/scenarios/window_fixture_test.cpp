// The window system's fixture program end to end: pc98 runs it as a host program from the
// installed shell's directory, the headless script takes a screenshot and ends it with a key,
// and the screen it leaves is checked where its data is fixed.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/text_screen.h"
#include "platform/compose.h"
#include "platform/machine.h"
#include "platform/mem.h"
#include "tests/helpers/window_fixture.h"
#include "tests/window/relief_rules.h"

// Runs the host program once for the whole suite, in a fresh temporary directory, and lets each
// test read what that run left. The suite setup writes the configuration, batch file and script,
// then starts pc98 and waits for it. Each test's setup reopens the saved machine state, so pixel
// and text reads go to memory rather than to the PNG. Expected values come from the shared relief
// rules and the fixture's layout constants.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace fixture;

// mkdtemp replaces the six X's in place, hence the writable string, and does not create parent
// directories, hence create_directories first.
std::string TempDir() {
  const char* base = std::getenv("NAVORA_TEST_TMP");
  std::string dir = base ? base : "/tmp";
  fs::create_directories(dir);
  std::string pattern = dir + "/tiles-XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  return pattern;
}

// The stream is a temporary that closes at the end of its statement, so the bytes are on file
// before pc98 starts. Binary mode keeps the batch file's \r\n as written.
void Put(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Answers the exit status, or -1 when the spawn fails or a signal ended the process. argv points
// into the strings of args, so args must not change once the pointers are taken.
int Pc98(std::vector<std::string> args) {
  args.insert(args.begin(), std::string(NAVORA_PROGRAMS_DIR) + "/pc98");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int Pixel(int x, int y) { return display::PlaneIndexAt(machine::Get(), x, y); }

// Row by row, so pixel (c, r) stands at index r * 16 + c: column 3 of row 2 is element 35.
// Expected pictures must use the same order.
std::vector<int> PixelsAt(int x, int y) {
  std::vector<int> v;
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) v.push_back(Pixel(x + c, y + r));
  return v;
}

// The tests only read the screen, which is why one run can serve them all.
class WindowFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new std::string(TempDir());
    Put(*dir_ + "/m/machine.cfg", "drive A: drive-a\nprogram TILES " NAVORA_HELPERS_DIR "/window_fixture\n");
    Put(*dir_ + "/b/RUN.BAT", "@echo off\r\nA:\r\ncd \\NAVORA\r\nTILES\r\n");
    // The screenshot comes before RETURN, while the program is still showing its window.
    Put(*dir_ + "/script", "wait 500\nscreenshot " + *dir_ + "/SHOT.png\nkey RETURN\nwait 200\n");
    ran_ = Pc98({"--machine", *dir_ + "/m", "--drive", "B:=" + *dir_ + "/b", "--headless", *dir_ + "/script", "--",
                 "B:\\RUN.BAT"}) == 0;
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
  }
  void SetUp() override {
    // A failed run stops here, and the test body is skipped instead of comparing a screen that was
    // never drawn.
    ASSERT_TRUE(ran_);
    std::string error;
    ASSERT_NE(machine::Open(*dir_ + "/m/machine.state", machine::DefaultProfile(), &error),
              machine::OpenStatus::kFailed)
        << error;
  }
  void TearDown() override { machine::Close(); }

  // Static because the suite setup runs before any fixture object exists.
  static std::string* dir_;
  static bool ran_;
};
std::string* WindowFixture::dir_ = nullptr;
bool WindowFixture::ran_ = false;

// file_size throws when the file is missing, which also fails the test.
TEST_F(WindowFixture, TheScreenshotWasTaken) { EXPECT_GT(fs::file_size(*dir_ + "/SHOT.png"), 0u); }

TEST_F(WindowFixture, TheButtonHasTheBevelPlainFrameAndTheRomGlyphs) {
  for (const bool pressed : {false, true}) {
    SCOPED_TRACE(pressed);
    const int x0 = pressed ? kPressedButtonX : kButtonX;
    for (int y = kButtonY; y < kButtonY + kButtonH; ++y)
      for (int x = x0; x < x0 + kButtonW; ++x) {
        const int want = TextButtonPixel(x0, kButtonY, kButtonW, kButtonH, kButtonText, pressed, x, y);
        ASSERT_EQ(Pixel(x, y), want) << x << "," << y;
      }
  }
}

TEST_F(WindowFixture, TheCloseBoxesTheThumbAndTheColourCodesAreExact) {
  EXPECT_EQ(PixelsAt(kCloseBoxX, kCloseBoxY), ExpectedPicture(kCloseBoxNormal, kByColumns, kFaceColour, kCloseBoxX, kCloseBoxY));
  EXPECT_EQ(PixelsAt(kPressedCloseBoxX, kPressedCloseBoxY),
            ExpectedPicture(kCloseBoxPressed, kByColumns, kFaceColour, kPressedCloseBoxX, kPressedCloseBoxY));
  const Picture16* arrows[] = {&kArrowUp,        &kArrowDown,        &kArrowLeft,        &kArrowRight,
                               &kArrowUpPressed, &kArrowDownPressed, &kArrowLeftPressed, &kArrowRightPressed};
  for (int i = 0; i < 8; ++i) {
    const int x = kArrowX + i * kArrowStep;
    EXPECT_EQ(PixelsAt(x, kArrowY), ExpectedPicture(*arrows[i], kByColumns, kFaceColour, x, kArrowY)) << i;
  }
  EXPECT_EQ(PixelsAt(kCheckX, kCheckY), ExpectedPicture(kDiamondUnticked, kByRows, kFaceColour, kCheckX, kCheckY));
  EXPECT_EQ(PixelsAt(kCheckedX, kCheckY), ExpectedPicture(kDiamondTicked, kByRows, kFaceColour, kCheckedX, kCheckY));

  // The highlighted thumb on a dark colour: light lines FFh above and right, dark 00h below
  // and left, on the outline frame's plain colour.
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(Pixel(kBarX + 3 + i, kThumbY + 1), 15);
    EXPECT_EQ(Pixel(kBarX + 2 + i, kThumbY + 14), 0);
    EXPECT_EQ(Pixel(kBarX + 2, kThumbY + 2 + i), 0);
    EXPECT_EQ(Pixel(kBarX + 13, kThumbY + 1 + i), 15);
  }
  // The top left and bottom right corners lie outside those ranges; both belong to the dark lines.
  EXPECT_EQ(Pixel(kBarX + 2, kThumbY + 1), 0);
  EXPECT_EQ(Pixel(kBarX + 13, kThumbY + 14), 0);
  EXPECT_EQ(Pixel(kBarX + 7, kThumbY + 7), 7);

  for (int i = 0; i < 3; ++i)
    for (int y = kSwatchY; y < kSwatchY + 16; ++y)
      for (int x = kSwatchX + i * kSwatchStep; x < kSwatchX + i * kSwatchStep + 16; ++x)
        ASSERT_EQ(Pixel(x, y), HalftoneIndex(kSwatches[i], x, y)) << i << ":" << x << "," << y;
}

TEST_F(WindowFixture, TheFrameCaptionAndMenuBarStandByRole) {
  // The frame's side: a black edge line and a white highlight on the dark frame colour.
  for (int y = kWindowY + 16; y < kWindowY + kWindowH - 8; ++y) {
    EXPECT_EQ(Pixel(kWindowX, y), 0);
    EXPECT_EQ(Pixel(kWindowX + 1, y), 15);
    EXPECT_EQ(Pixel(kWindowX + 3, y), 7);
  }
  EXPECT_EQ(Pixel(kWindowX + 100, kWindowY + 100), 15);  // the client
  // The caption, centred in the text screen over the light title bar: white highlight rows.
  const std::string caption = kCaption;
  // The subtraction is unsigned, so the window must be at least two cells wider than the caption.
  // A 160 pixel window has 20 cells; six caption bytes would give (20 - 6) / 2 - 1 = 6.
  const int column = (kWindowX + 16) / 8 + static_cast<int>((kWindowW / 8 - caption.size()) / 2 - 1);
  for (size_t i = 0; i < caption.size(); i += 2) {
    // A text row takes 160 bytes, two for each cell. Only a blank fails here; which character
    // stands there is not compared.
    const uint16_t cell = mem::Read16(mem::kTextSeg, static_cast<uint16_t>((kWindowY / 16) * 160 + (column + i) * 2));
    EXPECT_NE(cell, 0x20) << i;
  }
  EXPECT_EQ(Pixel(kWindowX + 100, kWindowY), 15);
  EXPECT_EQ(Pixel(kWindowX + 100, kWindowY + 8), HalftoneIndex(kTitleBarColour, kWindowX + 100, kWindowY + 8));
  // The menu bar: its strip lit along the top, a raised and a sunken title.
  EXPECT_EQ(Pixel(400, 0), 15);
  EXPECT_EQ(Pixel(400, 15), 0);
  EXPECT_EQ(Pixel(kTitleX + 4, 1), 15);
  EXPECT_EQ(Pixel(kPressedTitleX + 4, 1), 0);
  // Light falls from the upper right, so a raised title's left edge is dark although its top is
  // white; a sunken one reverses both.
  EXPECT_EQ(Pixel(kTitleX, 8), 0);
  EXPECT_EQ(Pixel(kPressedTitleX, 8), 15);
  EXPECT_EQ(Pixel(500, 300), HalftoneIndex(kDesktopColour, 500, 300));
}

}  // namespace
