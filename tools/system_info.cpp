/*
 * Shows two windows of read-only text, one about the machine and one about its drives, through a
 * single procedure that an InfoTool description adapts to either. Creation refuses a second window
 * of the class, collects the facts into static lines and queues TOOL_BUILD, which puts those lines
 * into a label above a closing button. The lines belong to the program and not to a window, so a
 * collector has to run before its lines are fetched.
 */
#include "tools/system_info.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/file_service.h"
#include "core/main_loop.h"
#include "core/system_probes.h"
#include "core/text_screen.h"
#include "platform/sjis.h"
#include "shell/exit_and_version.h"
#include "tools/tool_classes.h"
#include "tools/tool_window.h"
#include "window/client_calls.h"
#include "window/control_block.h"
#include "window/window_ids.h"

namespace {

constexpr uint8_t kLabel = 1;
constexpr const char* kCloseCaption = "                            確　　　認 "_sj;

std::array<InfoLine, kSystemInfoLines> g_system_lines{};
std::array<InfoLine, kDriveInfoMaxLines> g_drive_lines{};
// The number of drive lines in use after the three headings; DriveInfoLines cuts its view to it.
int g_drive_count = 0;

// The text formatted into the line, cut to its 80 bytes between characters.
__attribute__((format(printf, 2, 3))) void PutLine(InfoLine& line, const char* format, ...) {
  // Formatting stops at 255 bytes, and TextFitBytes then finds how much fits the line without
  // splitting a character: when the 80th byte is the first half of a double-byte character, 79 are
  // kept.
  char full[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(full, sizeof full, format, args);
  va_end(args);
  const size_t n = TextFitBytes(full, line.size() - 1);
  std::memcpy(line.data(), full, n);
  line[n] = '\0';
}

// The first three of the drivers added to DOS, blank-separated, and "等" when there are more.
std::string DriverText() {
  // Five slots are asked for though three names are shown, so that the count can tell whether
  // others follow. Two drivers give both names with one blank between them.
  char slots[5][kDriverSlot];
  int32_t count = 0;
  ListDeviceDrivers(&count, slots, 5);
  if (count == 0) return "無し"_sj;
  std::string text;
  for (int32_t i = 0; i < count && i < 3; ++i) text += (i ? " " : "") + std::string(slots[i]);
  if (count > 3) text += " 等"_sj;
  return text;
}

// The names are padded to 11 characters, the width of the %11s column, so that they line up on the
// left; an unknown class gives a blank column.
const char* DriveType(uint8_t drive_class) {
  switch (drive_class) {
    case kClassSasi:
      return "SASI-DISK  ";
    case kClassFloppy:
      return "FLOPPY-DISK";
    case kClassScsi:
      return "SCSI-DISK  ";
    case kClassNoParameters:
      return "RAM-DISK   ";
    default:
      return "           ";
  }
}

// What one of the two windows is: its class, its lines and its closing button. Only the
// system information shows a box when its controls cannot be made.
struct InfoTool {
  int16_t class_id;
  uint8_t button;
  void (*collect)();
  // The span points into static storage and stays valid after the call; collect has to have run
  // before.
  std::span<const InfoLine> (*lines)();
  const char* failure_caption;  // null: no box
};

// Another window of the class than the one being created (a restart brings the windows back
// without any static flag of theirs).
bool OtherWindowExists(int16_t class_id, WindowHandle self) {
  for (int slot = 0; slot < kWindowSlots; ++slot) {
    const WindowHandle window = MakeWindowHandle(class_id, slot, 0);
    // self is left out because its own slot may already count as living while its creation runs.
    if (window != self && WindowLives(window, class_id)) return true;
  }
  return false;
}

// The label with every line, then the closing button: 0, or -1 once something could not be
// made.
int32_t BuildControls(const MessageFrame& f, const InfoTool& tool, WindowHandle self) {
  const std::span<const InfoLine> lines = tool.lines();
  // The label gets 16 dots per line: four drives make 3 + 4 = 7 lines and a height of 112. It
  // starts 8 in from the left and is 16 narrower than the window, which leaves 8 on the right too.
  const WindowHandle label = CreateWindow(CLS_LABEL, WS_VISIBLE, static_cast<int16_t>(f.a + 8),
                                          static_cast<int16_t>(f.b + 16), static_cast<int16_t>(f.c - 16),
                                          static_cast<int16_t>(lines.size() * 16), f.e, kLabel, self);
  if (label == kFailed) return kFailed;
  for (const InfoLine& line : lines)
    if (AddControlString(label, line.data()) == kFailed) return kFailed;
  const WindowHandle button =
      CreateWindow(CLS_BUTTON, WS_VISIBLE, static_cast<int16_t>(f.a + 8), static_cast<int16_t>(f.b + f.d - 32),
                   static_cast<int16_t>(f.c - 16), 24, f.e, tool.button, self);
  if (button == kFailed || AddControlString(button, kCloseCaption) == kFailed) return kFailed;
  return kDone;
}

int32_t Build(const MessageFrame& f, const InfoTool& tool, WindowHandle self) {
  if (BuildControls(f, tool, self) == kDone) {
    ShowWindow(self);
    return kDone;
  }
  // Without a caption the window is shown with the controls made so far, and the answer is still
  // kFailed.
  if (!tool.failure_caption) {
    ShowWindow(self);
    return kFailed;
  }
  FailToolBuild(self, tool.failure_caption, "オープン出来ません。"_sj);
  return kFailed;
}

int32_t InfoToolProc(const MessageFrame& f, const InfoTool& tool) {
  if (f.instance == 0) return f.message == MSG_CREATE ? kDone : kPassOn;
  const WindowHandle self = SelfOf(f);
  switch (f.message) {
    case MSG_CREATE:
      // This test has to precede collect, which would overwrite the lines an earlier window may
      // not have built its label from yet.
      if (OtherWindowExists(tool.class_id, self)) return kFailed;
      tool.collect();
      QueueMessage(self, TOOL_BUILD, f.wparam, f.lparam);
      return kDone;
    case MSG_SET_COLOURS:
      HandColoursToControls(self);
      return kDone;
    case MSG_DESTROY:
      DestroyWindow(self);
      return kDone;
    case CTL_CLICKED:
      if (ControlNumberOf(f.lparam) != tool.button) return kPassOn;
      // The end is queued, so the click is answered before the window goes.
      QueueMessage(self, MSG_DESTROY, 0, 0);
      return kDone;
    case TOOL_BUILD:
      return Build(f, tool, self);
    default:
      return kPassOn;
  }
}

constexpr InfoTool kSystemInfo{CLS_TOOL_SYSTEM_INFO, 50, CollectSystemInfo, SystemInfoLines,
                               "＜システム情報＞"_sj};
// The lambda drops the count CollectDriveInfo returns, since collect points to a function without
// a result.
constexpr InfoTool kDriveInfo{CLS_TOOL_DRIVE_INFO, 100, [] { CollectDriveInfo(); }, DriveInfoLines, nullptr};

}  // namespace

// One text buffer serves the probes in turn, because PutLine copies it into the line before the
// next probe fills it again. The line numbers are fixed and give the order on the screen.
void CollectSystemInfo() {
  auto& l = g_system_lines;
  char text[81];
  PutLine(l[0], "ＶＸ２１コンパ－ジョン　%3.3f"_sj, static_cast<double>(MeasureCpuClock()));
  GetCpuName(text, sizeof text);
  PutLine(l[1], "ＣＰＵ情報　　　　　　　%s"_sj, text);
  FormatGraphicsInfo(text, sizeof text);
  PutLine(l[2], "ＧＰＵ情報　　　　　　　%s"_sj, text);
  PutLine(l[3], "%s", HasFpu() ? "ＦＰＵ情報　　　　　　　有り"_sj : "ＦＰＵ情報　　　　　　　無し"_sj);
  int32_t free_kb = 0, kind1 = 0, kind2 = 0;
  GetMemoryManagerKb(&free_kb, &kind1, &kind2);
  PutLine(l[4], "メインメモリ情報　　　　Total %5" PRId32 "Kbytes  Free %5" PRId32 "Kbytes"_sj, GetMainMemoryKb(),
          free_kb);
  // Total from 0060:0031h and Free from 0000:0401h: this line keeps the order it was given.
  PutLine(l[5], "プロテクトメモリ情報　　Total %5" PRId32 "Kbytes  Free %5" PRId32 "Kbytes"_sj,
          GetFreeProtectMemoryKb(), GetProtectMemoryKb());
  uint16_t page_frame = 0;
  uint8_t version = 0;
  int32_t ems_total = 0, ems_free = 0;
  FormatEmsInfo(text, sizeof text, &page_frame, &version, &ems_total, &ems_free);
  PutLine(l[6], "ＥＭＳメモリ情報　　　　%s"_sj, text);
  int32_t sasi = 0, scsi = 0;
  GetHardDiskCounts(&sasi, &scsi);
  PutLine(l[7], "ハ－ドディスク情報　　　SASI %" PRId32 "　  SCSI %" PRId32 "  "_sj, sasi, scsi);
  FormatDisplayInfo(text, sizeof text);
  PutLine(l[8], "ディスプレイ情報　　　　%s"_sj, text);
  PutLine(l[9], "追加ドライバ　　　　　　%s"_sj, DriverText().c_str());
  char keyboard[kKeyboardLines][kKeyboardLineSlot];
  FormatKeyboardInfo(keyboard);
  PutLine(l[10], "キ－ボ－ド情報　　　　　%s"_sj, keyboard[0]);
  // The keyboard lines run on from l[10], and the version line is fixed at l[17], so there is room
  // for seven of them. A change of kKeyboardLines has to keep to that.
  for (int i = 1; i < kKeyboardLines; ++i) PutLine(l[10 + i], "　　　　　　　　　　　　%s"_sj, keyboard[i]);
  uint8_t major = 0, minor = 0, oem = 0, product = 0;
  FormatDosVersion(text, sizeof text, &major, &minor, &oem, &product);
  // The minor version has two digits: a minor of 5 is shown as .05.
  PutLine(l[17], "バ－ジョン情報　　　　　%s　Navora Version %d.%02d%s"_sj, text, kShellVersion.major,
          kShellVersion.minor, kShellVersion.suffix);
}

std::span<const InfoLine> SystemInfoLines() { return g_system_lines; }

int CollectDriveInfo() {
  auto& l = g_drive_lines;
  PutLine(l[0], "%s", "ﾄﾞﾗｲﾌﾞ    ﾄﾞﾗｲﾌﾞ        ｵｰﾙ       ﾌﾘｰ    ﾊﾞｲﾄ   ｾｸﾀ    ｸﾗｽﾀ"_sj);
  PutLine(l[1], "%s", " NO       ﾀｲﾌﾟ          ｻｲｽﾞ      ｻｲｽﾞ   /ｾｸﾀ   /ｸﾗｽﾀ  /ﾄﾞﾗｲﾌﾞ"_sj);
  PutLine(l[2], "%s", "");
  // OpenDriveInfo sizes the window by the same kept drive count. The cap leaves the three heading
  // lines their place in the array.
  const int most = std::min(KeptDaUaDriveCount(), kDriveInfoMaxLines - 3);
  int n = 0;
  for (; n < most; ++n) {
    const char letter = static_cast<char>('A' + n);
    // Cleared on each turn, so that no class or size of the drive before it can appear in this
    // line.
    DriveInfo d{};
    const int32_t answer = FsGetDriveInfo(std::string_view(&letter, 1), &d);
    InfoLine& line = l[3 + n];
    if (answer == kDone)
      PutLine(line, "  %c%c    %11s  %7" PRId32 "K  %7" PRId32 "K  %5d    %2d   %6" PRId32, letter, ':',
              DriveType(d.drive_class), static_cast<int32_t>(d.total_kb), static_cast<int32_t>(d.free_kb),
              d.bytes_per_sector, d.sectors_per_cluster, static_cast<int32_t>(d.clusters));
    else if (answer == kDriveNoDisk)
      PutLine(line, "  %c%c    %11s   NONUSE", letter, ':', DriveType(d.drive_class));
    else
      break;
  }
  g_drive_count = n;
  return n;
}

// The view takes the headings and the counted drives, 5 lines for two drives. Lines left from a
// longer earlier collection stay in the array, outside the view.
std::span<const InfoLine> DriveInfoLines() { return std::span(g_drive_lines).first(3 + g_drive_count); }

int32_t SystemInfoProc(MessageFrame frame) { return InfoToolProc(frame, kSystemInfo); }

int32_t DriveInfoProc(MessageFrame frame) { return InfoToolProc(frame, kDriveInfo); }
