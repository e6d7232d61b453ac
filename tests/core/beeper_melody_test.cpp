/*
 * Plays melody files through the loader and the buzzer and compares what the beeper logged with
 * the tones expected, in virtual time. A test writes a file to drive A:, has it played by name or
 * loads it to a handle first, then reads the log through BeeperLog, which shifts the times so that
 * the first tone stands at 0. The log grows through a whole test, so the tests that play several
 * files note LogCount before playing each.
 */
#include "core/beeper_melody.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory_manager.h"
#include "core/message_bus.h"
#include "platform/beeper.h"
#include "platform/host_input.h"
#include "platform/ivt.h"
#include "tests/platform/dos_fixture.h"

namespace {

struct Logged {
  int64_t at;  // from the first tone
  uint16_t divisor;
  uint8_t on;
  friend bool operator==(const Logged&, const Logged&) = default;
};

// GoogleTest calls this to print a mismatch. The on field is widened to int because a uint8_t
// would go to the stream as a character.
void PrintTo(const Logged& l, std::ostream* os) {
  *os << "{" << l.at << ", " << l.divisor << ", " << int{l.on} << "}";
}

// The tones logged from entry first on, timed from the first of them.
std::vector<Logged> BeeperLog(uint32_t first = 0) {
  std::vector<Logged> out;
  machine::Tone t{};
  int64_t start = 0;
  for (uint32_t n = first; n < beeper::LogCount() && beeper::LogEntry(n, &t); ++n) {
    if (out.empty()) start = t.at_us;
    out.push_back(Logged{t.at_us - start, t.divisor, t.on});
  }
  return out;
}

// A little-endian melody: the header, then (duration, divisor) steps.
std::string Melody(std::vector<std::pair<int16_t, uint16_t>> steps) {
  // Four header bytes, then 4 bytes a step, low byte first whatever the host's order: {6, 1200}
  // becomes 06 00 B0 04. A negative duration passes through uint16_t, so -5 is written as FB FF.
  std::string s = "HDR!";
  for (auto [duration, divisor] : steps) {
    for (uint16_t w : {static_cast<uint16_t>(duration), divisor}) {
      s += static_cast<char>(w & 0xFF);
      s += static_cast<char>(w >> 8);
    }
  }
  return s;
}

// Drive A: over a temporary directory, the bus with the memory manager, in virtual time
// with room for every tune.
class Melodies : public dostest::DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    ivt::ResetThunks();
    ResetMessageBus();
    InstallServiceVector(CoreDispatch);
    // Registration comes before MSG_CREATE, since the message reaches the manager through its
    // class.
    ASSERT_EQ(RegisterClassProc(SVC_MEMORY, -1, MemoryManagerProc), SVC_MEMORY);
    ASSERT_EQ(SendToClass(SVC_MEMORY, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0), kDone);
    hostinput::MoveHorizon(clock::NowUs() + 60'000'000);
  }

  // The first of the three figures is the one compared; a block left allocated shows as a
  // difference between two calls.
  static uint32_t FreeBytes() {
    uint32_t k0 = 0, k1 = 0, k2 = 0;
    EXPECT_EQ(GetMemoryStatus(&k0, &k1, &k2), kDone);
    return k0;
  }
};

TEST_F(Melodies, PlaysEachStepForItsTurnsOfTheWaitUnit) {
  // The wait of a step is ceil(duration / 3) turns of 10 us.
  struct Case {
    const char* name;
    std::string file;
    std::vector<Logged> log;
  };
  // A log opens with the buzzer switched on at divisor 0 and closes with it switched off at the
  // last divisor played. In the second case 6, 1 and 300 take 2, 1 and 100 turns, which puts the
  // changes at 20, 30 and 1030 us. The 3 bytes left over in the partial case are less than a step
  // and are not played.
  const Case cases[] = {
      {"header only", "HDR!", {{0, 0, 1}, {0, 0, 0}}},
      {"normal, ended by duration 0, steps after it unplayed",
       Melody({{6, 1200}, {1, 2048}, {300, 999}, {0, 0}, {9, 777}}),
       {{0, 0, 1}, {0, 1200, 1}, {20, 2048, 1}, {30, 999, 1}, {1030, 999, 0}}},
      {"negative duration ends the tune", Melody({{4, 1000}, {-5, 3000}}), {{0, 0, 1}, {0, 1000, 1}, {20, 1000, 0}}},
      {"partial last step", Melody({{4, 1000}}) + std::string("\x05\x00\x10", 3),
       {{0, 0, 1}, {0, 1000, 1}, {20, 1000, 0}}},
      {"last step without an ending step", Melody({{32767, 500}}), {{0, 0, 1}, {0, 500, 1}, {109230, 500, 0}}},
  };
  for (const Case& c : cases) {
    HostWrite(A("TUNE.SND"), c.file);
    SetBuzzerDivisor(0);  // the counter keeps the last tune's divisor
    const uint32_t first = beeper::LogCount();
    EXPECT_EQ(PlaySoundFile("A:\\TUNE.SND"), kDone) << c.name;
    EXPECT_EQ(BeeperLog(first), c.log) << c.name;
  }
}

TEST_F(Melodies, LoadedBlockHoldsTheFileAndOutlivesPlaying) {
  const std::string file = Melody({{3, 0x1234}, {0, 0}});
  HostWrite(A("KEY.SND"), file);
  const uint32_t before = FreeBytes();
  const MemHandle h = LoadFileToHandle("A:\\KEY.SND");
  ASSERT_NE(h, kNoHandle);
  ASSERT_EQ(GetHandleSize(h), static_cast<int32_t>(file.size()));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(LockHandle(h)), file.size()), file);
  UnlockHandle(h);

  PlayBeepSequence(h);
  PlayBeepSequence(h);
  // The second playing opens at 0x1234 rather than 0, because the counter still holds the divisor
  // of the first. Duration 3 is exactly one turn, so each playing lasts 10 us.
  EXPECT_EQ(BeeperLog(), (std::vector<Logged>{{0, 0, 1}, {0, 0x1234, 1}, {10, 0x1234, 0},
                                              {10, 0x1234, 1}, {10, 0x1234, 1}, {20, 0x1234, 0}}));
  EXPECT_EQ(GetHandleSize(h), static_cast<int32_t>(file.size()));
  EXPECT_EQ(FreeHandle(h), kDone);
  EXPECT_EQ(FreeBytes(), before);
}

TEST_F(Melodies, FilesThatCannotBeLoadedPlayNothingAndKeepNothing) {
  // The two sizes stand on either side of the limit: 65535 bytes load, 65536 do not.
  HostWrite(A("BIG.SND"), std::string(65536, '\x01'));
  HostWrite(A("MAX.SND"), std::string(65535, '\x00'));
  const uint32_t before = FreeBytes();
  EXPECT_EQ(LoadFileToHandle("A:\\BIG.SND"), kNoHandle);  // more than a block holds
  EXPECT_EQ(LoadFileToHandle("A:\\NONE.SND"), kNoHandle);
  EXPECT_EQ(PlaySoundFile("A:\\BIG.SND"), kFailed);
  EXPECT_EQ(PlaySoundFile("A:\\NONE.SND"), kFailed);
  PlayBeepSequence(kNoHandle);
  EXPECT_EQ(beeper::LogCount(), 0u);
  EXPECT_EQ(FreeBytes(), before);

  const MemHandle max = LoadFileToHandle("A:\\MAX.SND");
  ASSERT_NE(max, kNoHandle);
  EXPECT_EQ(GetHandleSize(max), 65535);
}

// The distribution's tunes as composed: notes of 2,457,600 Hz / pitch, held for their lengths.
TEST_F(Melodies, DistributionTunesPlayTheirNotes) {
  // The tunes are found from this source file's own path, so the path compiled into __FILE__ must
  // still lead to the source tree when the test runs.
  const std::string source = __FILE__;
  const std::string dist = source.substr(0, source.rfind("tests/core/")) + "dist/NAVORA/";
  struct Case {
    const char* file;
    std::vector<Logged> log;
  };
  // 2,457,600 / 880 is 2792.7, hence divisor 2793 for A5. C7 needs 15,000 turns: its first step
  // takes 10,922 (180000 to 289220 us) and its second the other 4,078, logged as an entry of its
  // own although the divisor is the same.
  const Case cases[] = {
      // A5 (880 Hz) 40 ms, E5 (659.26 Hz) 60 ms.
      {"WARNING.SND", {{0, 0, 1}, {0, 2793, 1}, {40000, 3728, 1}, {100000, 3728, 0}}},
      // C6, E6, G6 60 ms each, C7 150 ms in two steps (the longest step holds 10,922 turns).
      {"CHIME.SND",
       {{0, 0, 1}, {0, 2348, 1}, {60000, 1864, 1}, {120000, 1567, 1}, {180000, 1174, 1}, {289220, 1174, 1},
        {330000, 1174, 0}}},
  };
  for (const Case& c : cases) {
    const std::string bytes = HostRead(dist + c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    HostWrite(A(c.file), bytes);
    SetBuzzerDivisor(0);
    const uint32_t first = beeper::LogCount();
    EXPECT_EQ(PlaySoundFile(std::string("A:\\") + c.file), kDone) << c.file;
    EXPECT_EQ(BeeperLog(first), c.log) << c.file;
  }
}

}  // namespace
