/*
 * Tests the headless front end, which plays input scripts into the machine's event queue and
 * writes the composed screen to PNG files. Most tests run a script and then look at the queue, the
 * script's time horizon, the error text or the decoded picture. Virtual time stands still unless a
 * program moves it, so due times can be compared exactly. Whether a program is attached decides
 * what a screenshot or a full queue does, and FakeProgram supplies one that takes its input on a
 * thread of its own.
 */
#include "platform/frontend/headless.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/compose.h"
#include "platform/crt_bios.h"
#include "platform/frontend/png.h"
#include "platform/host_input.h"
#include "platform/io.h"
#include "platform/machine.h"
#include "platform/mem.h"
#include "tests/platform/png_decode.h"

namespace {

using pngtest::kH;
using pngtest::kW;
using pngtest::Rgb;
using pngtest::DecodePng;
using pngtest::DecodePngBytes;
constexpr int64_t kStartUs = 1'700'000'000'000'000;

std::string TempDir() {
  const char* base = std::getenv("NAVORA_TEST_TMP");
  std::string root = base ? base : "/tmp";
  std::filesystem::create_directories(root);
  std::string templ = root + "/headless-XXXXXX";
  // mkdtemp fills in the X characters within templ itself, so templ is the finished path. A
  // failure gives an empty string, which SetUp asserts against.
  return mkdtemp(templ.data()) ? templ : std::string();
}

// A program stand-in: takes every event, then reports idle and sleeps for input.
struct FakeProgram {
  std::atomic<bool> stop{false};
  std::atomic<int> taken{0};
  std::thread thread;
  FakeProgram() {
    hostinput::AttachProgram();
    thread = std::thread([this] {
      while (!stop) {
        // Read before the queue is emptied, so that an event arriving between the last Peek and
        // the wait counts as new and is not slept through.
        const uint32_t seen = hostinput::WakeSeq();
        while (hostinput::Peek()) {
          hostinput::Pop();
          ++taken;
        }
        hostinput::SetIdle(true);
        // The wait has to end without input too, because the destructor sets stop but queues
        // nothing to wake the thread.
        hostinput::WaitForInput(seen, 10000);
      }
    });
  }
  ~FakeProgram() {
    stop = true;
    // The thread has to be finished before the program is detached, and a std::thread destroyed
    // while still joinable would end the process.
    thread.join();
    hostinput::DetachProgram();
  }
};

class Headless : public testing::Test {
 protected:
  void SetUp() override {
    machine::CreateAnonymous(machine::DefaultProfile());
    clock::UseVirtualTime(kStartUs);
    dir_ = TempDir();
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::vector<hostinput::Event> Drain() {
    std::vector<hostinput::Event> out;
    while (const hostinput::Event* e = hostinput::Peek()) {
      out.push_back(*e);
      hostinput::Pop();
    }
    return out;
  }

  std::string dir_;
};

// Takes red, green, blue, but the ports run green, red, blue after the index. The index goes first
// because it selects the entry that the levels are written to.
void SetPalette(int i, int r, int g, int b) {
  io::Out(0xA8, static_cast<uint8_t>(i));
  io::Out(0xAA, static_cast<uint8_t>(g));
  io::Out(0xAC, static_cast<uint8_t>(r));
  io::Out(0xAE, static_cast<uint8_t>(b));
}

// Every Pixel decodes to its own levels: a screen's few colours through the palette, and
// all 4096 of them, past what a palette holds, as RGB.
TEST(Png, DecodesToTheComposedPixels) {
  std::vector<display::Pixel> few(kW * kH), all(kW * kH);
  for (int i = 0; i < kW * kH; ++i) {
    // The multiplication wraps and scatters 24 values over the screen. The largest is 23 * 170 =
    // 3910, so all fit in 12 bits and stay distinct.
    few[i] = static_cast<display::Pixel>((i * 2654435761u >> 7) % 24 * 170 & 0xFFF);
    all[i] = static_cast<display::Pixel>(i % 4096);
  }
  for (const auto* screen : {&few, &all}) {
    const std::vector<uint8_t> png = png::Encode(screen->data());
    std::vector<Rgb> got;
    ASSERT_TRUE(DecodePngBytes(png, &got));
    // 8 bytes of signature, 8 of chunk length and type, then width, height and bit depth in 9
    // bytes put the colour type at offset 25: 3 is palette, 2 is RGB.
    EXPECT_EQ(png[8 + 8 + 9], screen == &few ? 3 : 2);  // the colour type
    for (int i = 0; i < kW * kH; ++i) {
      const display::Pixel p = (*screen)[i];
      // Multiplying by 17 spreads a 4-bit level over 8 bits: 10 becomes 170 (AAh) and 15 becomes
      // 255.
      const Rgb want{static_cast<uint8_t>((p >> 8) * 17), static_cast<uint8_t>((p >> 4 & 15) * 17),
                     static_cast<uint8_t>((p & 15) * 17)};
      ASSERT_EQ(got[i], want) << "pixel " << i;
    }
  }
}

TEST_F(Headless, ScreenshotShowsPlanesThroughThePaletteWithTextOver) {
  io::Out(0x6A, 1);  // analog palette
  SetPalette(0, 0, 0, 2);
  SetPalette(5, 0xA, 3, 0xC);
  SetPalette(8, 1, 2, 3);
  SetPalette(9, 0xF, 0, 7);
  bios::CursorOff();
  // Row 10, x 16-19: blue and green planes, index 5. Row 20, x 24-31: blue on every other
  // dot, intensity on all: indices 9, 8, 9, 8, ...
  mem::Write8(mem::kPlaneSeg[0], 10 * 80 + 2, 0xF0);
  mem::Write8(mem::kPlaneSeg[2], 10 * 80 + 2, 0xF0);
  mem::Write8(mem::kPlaneSeg[0], 20 * 80 + 3, 0xAA);
  mem::Write8(mem::kPlaneSeg[3], 20 * 80 + 3, 0xFF);
  // Text cell (row 0, column 2): a green underlined blank over the graphics; cell (row 5,
  // column 10): a white reversed blank.
  mem::Write8(mem::kAttrSeg, 2 * 2, 0x89);
  mem::Write8(mem::kAttrSeg, (5 * 80 + 10) * 2, 0xE5);

  std::vector<Rgb> want(kW * kH, Rgb{0x00, 0x00, 0x22});
  auto fill = [&](int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) want[y * kW + x] = c;
  };
  fill(16, 10, 19, 10, {0xAA, 0x33, 0xCC});
  for (int x = 24; x < 32; ++x) fill(x, 20, x, 20, x % 2 ? Rgb{0x11, 0x22, 0x33} : Rgb{0xFF, 0x00, 0x77});
  // The underline is the last of the cell's 16 lines, over its full width of 8 dots.
  fill(16, 15, 23, 15, {0x00, 0xFF, 0x00});
  fill(80, 80, 87, 95, {0xFF, 0xFF, 0xFF});

  const std::string path = dir_ + "/pattern.png";
  std::string error;
  ASSERT_TRUE(headless::Screenshot(path, &error)) << error;
  std::vector<Rgb> got;
  ASSERT_TRUE(DecodePng(path, &got));
  int wrong = 0;
  // Stops after five wrong pixels, so that a shifted picture does not flood the log.
  for (int i = 0; i < kW * kH && wrong < 5; ++i)
    if (!(got[i] == want[i])) {
      ++wrong;
      ADD_FAILURE() << "pixel (" << i % kW << ", " << i / kW << "): " << int(got[i].r) << "," << int(got[i].g)
                    << "," << int(got[i].b) << " instead of " << int(want[i].r) << "," << int(want[i].g) << ","
                    << int(want[i].b);
    }
}

TEST_F(Headless, ScriptQueuesEventsAtTheScriptClock) {
  const char* script =
      "# greeting\n"
      "key A\n"
      "text \"a!\"\n"
      "wait 100\n"
      "move 320 200   # the middle\n"
      "click right\n"
      "down CTRL\n"
      "\n"
      "wait 50\n"
      "up CTRL\n"
      "press left\n"
      "release left\n"
      "text \"あ\"\n";
  std::string error;
  ASSERT_TRUE(headless::RunScript(script, &error)) << error;
  using namespace hostinput;
  constexpr int64_t t0 = kStartUs, t1 = kStartUs + 100'000, t2 = kStartUs + 150'000;
  // A shifted character becomes four events, with Shift (70h) down before the key and up after it.
  // The kana is queued as its two Shift-JIS bytes, 82h and A0h. Waits add up, so events after both
  // are due 150 ms from the start.
  const Event want[] = {
      {t0, kKeyDown, 0x1D, 0, 0},   {t0, kKeyUp, 0x1D, 0, 0},                                // key A
      {t0, kKeyDown, 0x1D, 0, 0},   {t0, kKeyUp, 0x1D, 0, 0},                                // a
      {t0, kKeyDown, 0x70, 0, 0},   {t0, kKeyDown, 0x01, 0, 0}, {t0, kKeyUp, 0x01, 0, 0},
      {t0, kKeyUp, 0x70, 0, 0},                                                               // !
      {t1, kMouseMove, 0, 320, 200}, {t1, kButtonDown, 1, 0, 0}, {t1, kButtonUp, 1, 0, 0},
      {t1, kKeyDown, 0x74, 0, 0},   {t2, kKeyUp, 0x74, 0, 0},
      {t2, kButtonDown, 0, 0, 0},   {t2, kButtonUp, 0, 0, 0},
      {t2, kTextByte, 0x82, 0, 0},  {t2, kTextByte, 0xA0, 0, 0},                              // あ
  };
  const std::vector<Event> got = Drain();
  ASSERT_EQ(got.size(), std::size(want));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].due_us, want[i].due_us) << i;
    EXPECT_EQ(got[i].kind, want[i].kind) << i;
    EXPECT_EQ(got[i].code, want[i].code) << i;
    EXPECT_EQ(got[i].x, want[i].x) << i;
    EXPECT_EQ(got[i].y, want[i].y) << i;
  }
  EXPECT_EQ(machine::Get().host_input.horizon_us.load(), t2);
  EXPECT_EQ(clock::NowUs(), kStartUs);  // only the program moves the machine clock
}

// The script freezes the clock at its start. NowUs() therefore still returns the start time
// afterwards, and the first event is due exactly 20 ms after it.
TEST_F(Headless, ScriptOnTheRealClockStartsVirtualTimeThere) {
  clock::UseRealTime();
  const int64_t before = clock::NowUs();
  std::string error;
  ASSERT_TRUE(headless::RunScript("wait 20\nkey SPACE", &error)) << error;
  EXPECT_TRUE(clock::IsVirtual());
  const std::vector<hostinput::Event> got = Drain();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_GE(got[0].due_us, before + 20'000);
  EXPECT_EQ(got[0].due_us, clock::NowUs() + 20'000);
}

// Blank lines and comments count towards the line number. In the third case a valid key comes
// before the bad line and still must not be queued, so the whole script has to be checked before
// the first event goes out.
TEST_F(Headless, BadLineIsReportedWithItsNumberAndNothingPlays) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"key FOO", "line 1: unknown key \"FOO\""},
      {"key \"A\"", "line 1: unknown key \"A\""},
      {"# note\n\nkey A\nkey", "line 4: usage: key|down|up NAME"},
      {"key A\r\ndown B C\r\n", "line 2: usage: key|down|up NAME"},
      {"jump 3", "line 1: unknown command \"jump\""},
      {"\"key\" A", "line 1: unknown command \"key\""},
      {"move 640 0", "line 1: X must be 0-639 and Y 0-399"},
      {"move 0 400", "line 1: X must be 0-639 and Y 0-399"},
      {"move -1 5", "line 1: X must be 0-639 and Y 0-399"},
      {"move 1", "line 1: usage: move X Y"},
      {"click middle", "line 1: the button is left or right"},
      {"press", "line 1: usage: press|release|click left|right"},
      {"wait -5", "line 1: MS must be a whole number of milliseconds"},
      {"wait 1.5", "line 1: MS must be a whole number of milliseconds"},
      {"wait 99999999999", "line 1: MS must be a whole number of milliseconds"},
      {"text abc", "line 1: the text goes in double quotes"},
      {"text \"abc", "line 1: no closing quote"},
      {"text \"a\"b", "line 1: a blank must follow the closing quote"},
      {"text \"a\tb\"", "line 1: no key types the control character 09h"},
      {"text \"😀\"", "line 1: no Shift-JIS form for \"😀\""},
      {"screenshot", "line 1: usage: screenshot FILE"},
      {"key A\nwait 10\nscreenshot a.png b.png", "line 3: usage: screenshot FILE"},
  };
  const int64_t horizon = machine::Get().host_input.horizon_us.load();
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(headless::RunScript(c.script, &error)) << c.script;
    EXPECT_EQ(error, c.error) << c.script;
    EXPECT_EQ(hostinput::Peek(), nullptr) << c.script;
    EXPECT_EQ(machine::Get().host_input.horizon_us.load(), horizon) << c.script;
  }
}

// With no program attached there is nobody to take the queued key, so the screenshot must not wait
// for the queue to empty.
TEST_F(Headless, ScreenshotWithNoProgramIsTakenAtOnce) {
  const std::string path = dir_ + "/now.png";
  std::string error;
  ASSERT_TRUE(headless::RunScript("key A\nscreenshot " + path, &error)) << error;
  std::vector<Rgb> got;
  EXPECT_TRUE(DecodePng(path, &got));
}

TEST_F(Headless, ScreenshotWaitsForTheProgramToTakeItsInput) {
  FakeProgram program;
  const std::string path = dir_ + "/after.png";
  std::string script;
  // A key line makes two events, so the script cannot fit in the queue at once, and RunScript has
  // to wait for room while the program takes events.
  for (uint32_t i = 0; i < hostinput::kQueueSize; ++i) script += "key A\n";  // twice the queue
  script += "screenshot \"" + path + "\"\n";
  std::string error;
  ASSERT_TRUE(headless::RunScript(script, &error)) << error;
  EXPECT_EQ(program.taken.load(), static_cast<int>(2 * hostinput::kQueueSize));
  std::vector<Rgb> got;
  EXPECT_TRUE(DecodePng(path, &got));
}

TEST_F(Headless, ProgramThatNeverIdlesFailsTheScreenshot) {
  // Attached but with no thread behind it, so nothing ever reports idle and the 50 ms limit passed
  // to RunScript runs out.
  hostinput::AttachProgram();
  std::string error;
  EXPECT_FALSE(headless::RunScript("wait 5\nscreenshot " + dir_ + "/never.png", &error, 50));
  EXPECT_EQ(error, "line 2: the program did not become idle within 50 ms");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/never.png"));
}

TEST_F(Headless, FullQueueWithNoProgramFailsTheRun) {
  std::string script;
  const uint32_t lines = hostinput::kQueueSize / 2 + 1;  // two events a line
  for (uint32_t i = 0; i < lines; ++i) script += "key A\n";
  std::string error;
  EXPECT_FALSE(headless::RunScript(script, &error));
  EXPECT_EQ(error, "line " + std::to_string(lines) + ": the input queue is full and no program runs to take it");
}

TEST_F(Headless, UnwritableScreenshotFailsWithItsLine) {
  std::string error;
  EXPECT_FALSE(headless::RunScript("screenshot " + dir_ + "/missing/x.png", &error));
  // Position 0 means that the message starts with this text. What follows is left open.
  EXPECT_EQ(error.rfind("line 1: " + dir_ + "/missing/x.png: cannot write the screenshot: ", 0), 0u) << error;
}

}  // namespace
