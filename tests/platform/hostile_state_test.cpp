// The shared state and the memory image are input: a program or a corrupt state file can put
// any value into them. Each case plants one hostile value, then the machine is used as a
// boot uses it; under the sanitizers any index or sum that is not checked shows, and the
// machine must go on working.
#include <climits>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/compose.h"
#include "platform/console.h"
#include "platform/cpu.h"
#include "platform/dos_keyboard.h"
#include "platform/host_input.h"
#include "platform/io.h"
#include "platform/keyboard.h"
#include "platform/mem.h"
#include "tests/platform/dos_fixture.h"

namespace {

class HostileState : public dostest::DosTest {};

// Only the keyboard bit of the mask port changes; the other bits are written back as they were
// read.
void Masked(bool masked) {
  const uint8_t mask = io::In(keyboard::kMaskPort);
  io::Out(keyboard::kMaskPort, masked ? (mask | keyboard::kKeyboardLine) : (mask & ~keyboard::kKeyboardLine));
}

// Types A on a masked line and lets it in with one unmask; answers the key read.
uint16_t TypeA() {
  // The line is masked before the pushes, so the key waits for the single unmask below; SafePoint
  // comes between them to take the pushed events into the keyboard.
  Masked(true);
  hostinput::Push(hostinput::Event{0, hostinput::kKeyDown, 0x1D, 0, 0});
  hostinput::Push(hostinput::Event{0, hostinput::kKeyUp, 0x1D, 0, 0});
  cpu::SafePoint();
  Masked(false);
  return bios::KeyRead();
}

TEST_F(HostileState, EveryFieldIsCheckedBeforeUse) {
  struct Case {
    const char* what;
    std::function<void(machine::State&)> plant;
  };
  // Stores a word low byte first: 0x0503 puts 03h at off and 05h at off + 1.
  auto word = [](machine::State& s, uint16_t off, uint16_t v) {
    s.memory[off] = v & 0xFF;
    s.memory[off + 1] = v >> 8;
  };
  const Case cases[] = {
      {"key buffer head past the buffer", [&](machine::State& s) { word(s, keyboard::kBufferHead, 0xFFFF); }},
      {"key buffer tail below the buffer", [&](machine::State& s) { word(s, keyboard::kBufferTail, 0x0000); }},
      {"key buffer head between two slots", [&](machine::State& s) { word(s, keyboard::kBufferHead, 0x0503); }},
      {"key buffer count above 16", [](machine::State& s) { s.memory[keyboard::kBufferCount] = 200; }},
      {"key queue claims more than it holds", [](machine::State& s) { s.devices.keyboard.fifo_head = s.devices.keyboard.fifo_tail + 5; }},
      {"key expansion longer than its buffer",
       [](machine::State& s) {
         s.devices.keyboard.expansion_len = 255;
         s.devices.keyboard.expansion_pos = 0;
       }},
      {"held key repeating at the end of time",
       [](machine::State& s) {
         // From INT64_MAX, adding any repeat interval would overflow a signed 64-bit time.
         s.devices.keyboard.held = 1;
         s.devices.keyboard.next_repeat_us = INT64_MAX;
       }},
      {"palette index past the palette",
       [](machine::State& s) {
         s.display.analog_mode = 1;
         s.display.palette_index = 200;
       }},
      {"tile index past the tiles", [](machine::State& s) { s.display.grcg_tile_index = 77; }},
      {"cursor off the screen", [](machine::State& s) { s.display.cursor_offset = 0xFFFF; }},
      {"retrace longer than a period can count", [](machine::State& s) { s.profile.cpu.retrace_reads = UINT32_MAX; }},
      {"virtual clock at its end", [](machine::State& s) { s.header.virtual_now_us = INT64_MAX - 5; }},
      {"DOS clock setting at its end", [](machine::State& s) { s.devices.virtual_offset_us = INT64_MAX; }},
      {"DOS clock setting at its start", [](machine::State& s) { s.devices.virtual_offset_us = INT64_MIN; }},
      {"real-time clock setting at its start",
       [](machine::State& s) {
         s.devices.clock_virtual = 0;
         s.header.clock_offset_us = INT64_MIN;
       }},
      {"timer due before time began",
       [](machine::State& s) {
         // With this due time, now - due overflows for every now from 0 up, so plain subtraction
         // cannot tell how late the timer is.
         s.devices.timer.armed = 1;
         s.devices.timer.due_us = INT64_MIN;
       }},
      {"mouse motion rest at its end", [](machine::State& s) { s.devices.mouse.rest_x = INT32_MAX; }},
      {"current drive past the last", [](machine::State& s) { s.dos.current_drive = 200; }},
      {"drive directory without its end",
       [](machine::State& s) {
         s.dos.drives[2].kind = machine::kFixedDrive;
         // Every byte of the field is filled, so no terminating zero is left and a plain C string
         // read would run on into what follows.
         std::memset(s.dos.drives[2].host_dir, 'x', sizeof s.dos.drives[2].host_dir);
       }},
      {"memory block that wraps around",
       [](machine::State&) {
         const ivt::FarPtr lol = dos::GetListOfLists();
         // A block's successor is its segment + 1 + its size in paragraphs, the word at offset 3.
         // With first at 0800h that is 0800h + 1 + FFFFh = 10800h, which 16 bits cut to 0800h, so
         // an unchecked walk would never end.
         const uint16_t first = mem::Read16(lol.seg, static_cast<uint16_t>(lol.off + dos::kLolFirstMcb));
         mem::Write16(first, 3, 0xFFFF);  // the next block would be the first one again
       }},
  };
  std::vector<display::Pixel> screen(display::kScreenWidth * display::kScreenHeight);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Google Test has already called SetUp once and calls TearDown after the body, so each pass
    // ends the current machine before making the next, and the pairs stay balanced.
    TearDown();
    SetUp();
    machine::State& s = machine::Get();
    s.host_input.horizon_us.store(INT64_MAX);  // no wait of a case may sleep for the script
    c.plant(s);

    EXPECT_EQ(TypeA(), 0x1D61);
    uint16_t key = 0;
    // Just one key was typed, so a second one here would come from the planted count, queue or
    // repeat.
    EXPECT_FALSE(bios::KeySense(&key));
    bios::ShiftState();
    uint8_t byte = 0;
    // Drains the console input; an expansion whose end is never reached would hang the case here.
    while (dos::DirectConsoleInput(&byte)) {
    }
    for (uint16_t port : {0xA8, 0xAA, 0xAC, 0xAE, 0x7E, 0x60}) {
      io::Out(port, 0x05);
      io::In(port);
    }
    const char text[] = "hello\r\n";
    console::Write(text, sizeof text - 1);
    display::ComposeScreen(s, screen.data());
    clock::Wait(10000);
    dos::GetDate();
    dos::GetTime();
    hostinput::Push(hostinput::Event{0, hostinput::kMouseMotion, 0, 100, -100});
    cpu::SafePoint();
    // In DOS numbering 0 is the current drive and 3 is C:, so these reach the planted
    // current_drive and drives[2].
    for (uint8_t drive : {0, 3}) dos::GetFreeSpace(drive);
    uint16_t seg = 0, largest = 0;
    dos::Allocate(16, &seg, &largest);
    // The path names its drive, so the file must be written and read back even when the current
    // drive is out of range.
    EXPECT_EQ(DosWriteFile("A:\\OK.TXT", "ok"), dos::kOk);
    EXPECT_EQ(DosRead("A:\\OK.TXT"), "ok");
  }
}

}  // namespace
