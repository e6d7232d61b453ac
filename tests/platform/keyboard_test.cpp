#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/cpu.h"
#include "platform/dos_keyboard.h"
#include "platform/function_keys.h"
#include "platform/host_input.h"
#include "platform/io.h"
#include "platform/keyboard.h"
#include "platform/machine.h"

namespace {

constexpr uint8_t kShift = 0x70, kCaps = 0x71, kKana = 0x72, kGrph = 0x73, kCtrl = 0x74;
constexpr uint8_t kEsc = 0x00, kKeyA = 0x1D, kKeyS = 0x1E, kKeyC = 0x2B, kF1 = 0x62, kF3 = 0x64;

void Push(uint8_t kind, uint8_t code) { ASSERT_TRUE(hostinput::Push(hostinput::Event{0, kind, code, 0, 0})); }
void Down(uint8_t scan) { Push(hostinput::kKeyDown, scan); }
void Up(uint8_t scan) { Push(hostinput::kKeyUp, scan); }

// The modifiers go down in order, the key is struck, the modifiers come up.
void Type(const std::vector<uint8_t>& mods, uint8_t scan) {
  for (uint8_t m : mods) Down(m);
  Down(scan);
  Up(scan);
  for (uint8_t m : mods) Up(m);
}

// The keyboard line as the shell drives it: masked with interrupts disabled around the port.
void SetLine(bool masked) {
  const uint16_t f = cpu::SaveFlags();
  cpu::Cli();
  const uint8_t mask = io::In(0x02);
  io::Out(0x02, masked ? (mask | 0x02) : (mask & ~0x02));
  cpu::RestoreFlags(f);
}

// One poll of the shell's keyboard source: unmask, shift state, console byte (an ESC followed
// by a second byte is looked up), CTRL adds 40h below 20h, mask again. 0 when nothing came.
struct PolledKey {
  uint16_t code;
  uint8_t shift;
};
PolledKey PollLikeTheShell() {
  SetLine(false);
  const uint8_t shift = bios::ShiftState();
  uint8_t c = 0;
  PolledKey k{0, shift};
  if (dos::DirectConsoleInput(&c)) {
    k.code = c;
    uint8_t second = 0;
    if (c == 0x1B && dos::DirectConsoleInput(&second)) {
      k.code = second >= 0xF5 ? static_cast<uint16_t>((0x36 + second - 0xF5) << 8)
                              : static_cast<uint16_t>((0x62 + second - 0xEB) << 8);
    }
    if (k.code < 0x20 && (shift & bios::kShiftCtrl)) k.code += 0x40;
  }
  SetLine(true);
  return k;
}

// The shell's own table: F1-F10 send ESC EBh-F4h in all three states, ROLL UP to HELP send
// ESC F5h-FEh, VF1-VF5 and SHIFT+HOME/CLR stay empty.
std::array<uint8_t, 786> ShellTable() {
  std::array<uint8_t, 786> t{};
  for (int i = 0; i < 10; ++i)
    for (int base : {0, 240, 546}) {
      t[base + 16 * i] = 0x1B;
      t[base + 16 * i + 1] = static_cast<uint8_t>(0xEB + i);
    }
  for (int i = 0; i < 10; ++i) {
    t[480 + 6 * i] = 0x1B;
    t[480 + 6 * i + 1] = static_cast<uint8_t>(0xF5 + i);
  }
  return t;
}

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override { machine::CreateAnonymous(machine::DefaultProfile()); }
};

// Types one key on a masked line, then lets it in with one unmask.
uint16_t TypeAndRead(const std::vector<uint8_t>& mods, uint8_t scan) {
  SetLine(true);
  Type(mods, scan);
  cpu::SafePoint();
  SetLine(false);
  return bios::KeyRead();
}

TEST_F(Keyboard, KeyCodesFollowTheShiftStates) {
  struct Case {
    std::vector<uint8_t> mods;
    uint8_t scan;
    uint16_t code;
  };
  const Case cases[] = {
      {{}, kKeyA, 0x1D61},             // letters are lower case unshifted
      {{kShift}, kKeyA, 0x1D41},
      {{kCaps}, kKeyA, 0x1D41},
      {{kCaps, kShift}, kKeyA, 0x1D61},
      {{kCtrl}, kKeyS, 0x1E13},
      {{kCtrl}, kKeyC, 0x2B03},
      {{kShift}, 0x02, 0x0222},        // "
      {{kShift}, 0x0A, 0x0A00},        // 0 has no shifted character
      {{kShift}, 0x1A, 0x1A7E},        // @ ~
      {{}, 0x0D, 0x0D5C},              // the yen key
      {{kShift}, 0x0D, 0x0D7C},
      {{kCtrl}, 0x1B, 0x1B1B},         // CTRL+[ is ESC
      {{kKana}, kKeyA, 0x1DC1},        // ﾁ
      {{kKana, kShift}, 0x03, 0x03A7}, // ｧ
      {{kKana, kShift}, 0x10, 0x10C0}, // ﾀ has no small form
      {{kKana}, 0x42, 0x4237},         // the keypad keeps its digits
      {{kGrph}, kKeyA, 0x1D00},
      {{}, kEsc, 0x001B},
      {{kCtrl}, kEsc, 0x001B},
      {{}, 0x1C, 0x1C0D},              // RETURN
      {{}, 0x0E, 0x0E08},              // BS
      {{}, 0x0F, 0x0F09},              // TAB
      {{}, 0x34, 0x3420},              // SPACE
      {{}, 0x3A, 0x3A0B},              // up
      {{}, 0x3B, 0x3B08},              // left
      {{}, 0x3C, 0x3C0C},              // right
      {{}, 0x3D, 0x3D0A},              // down
      {{}, 0x39, 0x397F},              // DEL
      {{}, 0x3E, 0x3E1A},              // HOME/CLR
      {{kShift}, 0x3E, 0x3E1E},
      {{}, 0x36, 0x3600},              // ROLL UP
      {{}, 0x3F, 0x3F00},              // HELP
      {{}, kF3, 0x6400},
      {{kShift}, kF3, 0x6400},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TypeAndRead(c.mods, c.scan), c.code) << "scan " << int(c.scan);
  }
}

TEST_F(Keyboard, KeysTypedWhileMaskedKeepTheirModifiers) {
  ASSERT_TRUE(bios::SetFunctionKeys(bios::kAllFunctionKeys, ShellTable().data()));
  SetLine(true);
  Type({kCtrl}, kKeyS);
  Type({kShift}, kF3);
  Type({}, kEsc);
  Type({kShift}, kKeyA);
  cpu::SafePoint();  // everything typed has reached the keyboard; the line is masked
  EXPECT_EQ(bios::KeyRead(), 0);

  const PolledKey expected[] = {
      {0x53, bios::kShiftCtrl}, {0x6400, bios::kShiftShift}, {0x1B, 0}, {0x41, bios::kShiftShift}, {0, 0}};
  for (const PolledKey& e : expected) {
    const PolledKey k = PollLikeTheShell();
    EXPECT_EQ(k.code, e.code);
    EXPECT_EQ(k.shift, e.shift);
  }
  EXPECT_EQ(bios::ShiftState(), 0);  // the state after the last modifier that came in
}

TEST_F(Keyboard, AModifierAloneComesInAtTheNextUnmask) {
  SetLine(true);
  Down(kGrph);  // held: the shell opens the menu bar on it
  cpu::SafePoint();
  EXPECT_EQ(bios::ShiftState(), 0);
  const PolledKey held = PollLikeTheShell();
  EXPECT_EQ(held.code, 0);
  EXPECT_EQ(held.shift, bios::kShiftGrph);
  Up(kGrph);
  cpu::SafePoint();
  EXPECT_EQ(PollLikeTheShell().shift, 0);
}

TEST_F(Keyboard, NoKeyIsLostBeyondTheBiosBuffer) {
  // 20 keys typed while the shell is busy: more than the BIOS buffer holds.
  SetLine(true);
  for (int i = 0; i < 20; ++i) Type({}, static_cast<uint8_t>(0x10 + i % 10));
  cpu::SafePoint();
  const char row[] = "qwertyuiop";
  for (int i = 0; i < 20; ++i) EXPECT_EQ(PollLikeTheShell().code, row[i % 10]) << i;
  EXPECT_EQ(PollLikeTheShell().code, 0);

  // Unmasks without reads fill the buffer to 16; the 17th key waits and comes in later.
  for (int i = 0; i < 17; ++i) Type({}, kKeyA);
  cpu::SafePoint();
  for (int i = 0; i < 17; ++i) {
    SetLine(false);
    SetLine(true);
  }
  int read = 0;
  for (uint16_t key = 0; bios::KeySense(&key); ++read) EXPECT_EQ(bios::KeyRead(), 0x1D61);
  EXPECT_EQ(read, 16);
  SetLine(false);
  EXPECT_EQ(bios::KeyRead(), 0x1D61);
  EXPECT_EQ(bios::KeyRead(), 0);
}

TEST_F(Keyboard, ShiftJisTextEntersAsWholeCharacters) {
  SetLine(true);
  Push(hostinput::kTextByte, 0x82);
  Push(hostinput::kTextByte, 0xA0);  // あ
  Type({}, 0x2D);
  cpu::SafePoint();
  EXPECT_EQ(PollLikeTheShell().code, 0x82);
  EXPECT_EQ(PollLikeTheShell().code, 0xA0);
  EXPECT_EQ(PollLikeTheShell().code, 'b');
}

TEST_F(Keyboard, ConsoleInputExpandsThroughTheTableLayout) {
  struct Case {
    std::vector<uint8_t> mods;
    uint8_t scan;
    int offset;
    int size;
  };
  const Case cases[] = {
      {{}, kF1, 0, 16},           {{}, 0x6B, 144, 16},        {{}, 0x52, 160, 16},   // F10, VF1
      {{}, 0x56, 224, 16},        {{kShift}, kF1, 240, 16},   {{kShift}, 0x56, 464, 16},
      {{}, 0x36, 480, 6},         {{}, 0x37, 486, 6},         {{}, 0x38, 492, 6},    // ROLL UP/DOWN, INS
      {{}, 0x39, 498, 6},         {{}, 0x3A, 504, 6},         {{}, 0x3B, 510, 6},    // DEL, up, left
      {{}, 0x3C, 516, 6},         {{}, 0x3D, 522, 6},         {{}, 0x3E, 528, 6},    // right, down, HOME
      {{}, 0x3F, 534, 6},         {{kShift}, 0x3E, 540, 6},   {{kCtrl}, kF1, 546, 16},
      {{kCtrl}, 0x6B, 690, 16},   {{kCtrl}, 0x56, 770, 16},   {{kCtrl, kShift}, kF1, 546, 16},
      {{kShift}, 0x36, 480, 6},   // the editing keys have one entry for every state
  };
  for (const Case& c : cases) {
    std::array<uint8_t, 786> t{};
    for (int i = 0; i < c.size; ++i) t[c.offset + i] = static_cast<uint8_t>(0xA0 + i);  // full, no terminator
    ASSERT_TRUE(bios::SetFunctionKeys(bios::kAllFunctionKeys, t.data()));
    SetLine(true);
    Type(c.mods, c.scan);
    cpu::SafePoint();
    SetLine(false);
    std::vector<uint8_t> got;
    for (uint8_t b = 0; dos::DirectConsoleInput(&b);) got.push_back(b);
    ASSERT_EQ(got.size(), static_cast<size_t>(c.size)) << "offset " << c.offset;
    for (int i = 0; i < c.size; ++i) EXPECT_EQ(got[i], 0xA0 + i);
  }
}

TEST_F(Keyboard, KeysWithoutADefinitionGiveTheirCharacter) {
  std::array<uint8_t, 786> t{};
  t[528] = 'H';  // HOME/CLR only
  ASSERT_TRUE(bios::SetFunctionKeys(bios::kAllFunctionKeys, t.data()));
  SetLine(true);
  Type({}, 0x39);       // DEL: 7Fh
  Type({}, kF1);        // nothing
  Type({kShift}, 0x3E); // SHIFT+HOME/CLR, own entry empty: HOME/CLR's
  Type({}, kKeyA);
  cpu::SafePoint();
  for (int i = 0; i < 4; ++i) {  // each unmask lets one key in
    SetLine(false);
    SetLine(true);
  }
  std::vector<uint8_t> got;
  for (uint8_t b = 0; dos::DirectConsoleInput(&b);) got.push_back(b);
  EXPECT_EQ(got, (std::vector<uint8_t>{0x7F, 'H', 'a'}));
}

TEST_F(Keyboard, FunctionKeyTableRoundTripsAndRefusesOtherSelectors) {
  std::array<uint8_t, 786> in = ShellTable(), out{};
  EXPECT_TRUE(bios::SetFunctionKeys(0xFF, in.data()));
  EXPECT_TRUE(bios::GetFunctionKeys(0xFF, out.data()));
  EXPECT_EQ(in, out);
  std::array<uint8_t, 786> other{};
  other.fill(0x55);
  EXPECT_FALSE(bios::SetFunctionKeys(0x01, other.data()));
  EXPECT_FALSE(bios::GetFunctionKeys(0x01, other.data()));
  EXPECT_EQ(other[0], 0x55);
  EXPECT_TRUE(bios::GetFunctionKeys(0xFF, out.data()));
  EXPECT_EQ(in, out);
}

TEST_F(Keyboard, SenseLeavesTheKeyAndReadDoesNotWait) {
  EXPECT_EQ(bios::KeyRead(), 0);
  uint16_t key = 0;
  EXPECT_FALSE(bios::KeySense(&key));
  EXPECT_EQ(TypeAndRead({}, kF1), 0x6200);
  SetLine(true);
  Type({}, kKeyA);
  cpu::SafePoint();
  SetLine(false);
  EXPECT_TRUE(bios::KeySense(&key));
  EXPECT_EQ(key, 0x1D61);
  EXPECT_TRUE(bios::KeySense(&key));
  EXPECT_EQ(bios::KeyRead(), 0x1D61);
  EXPECT_FALSE(bios::KeySense(&key));
}

TEST_F(Keyboard, KeyboardFeatureCallAnswersFromTheProfile) {
  machine::MachineProfile p = machine::DefaultProfile();
  p.bios.int1f_ax_after = 0xB624;
  machine::CreateAnonymous(p);
  EXPECT_EQ(bios::KeyboardFeatureCall(0xB600), 0xB624);
  EXPECT_EQ(bios::KeyboardFeatureCall(0x1234), 0x1234);
}

}  // namespace
