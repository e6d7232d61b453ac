// The window manager's records: 32 window slots, each window's controls in two memory blocks
// (the control table, focus control first, and the LevelTable in pure creation order), the
// ZOrderList, the request records of the WND_ messages, and "~WNDMAN.SWP", the image that
// carries the records across a program launch.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

#include "core/memory_manager.h"
#include "core/message_bus.h"
#include "core/owner_map.h"
#include "window/window_ids.h"

inline constexpr int kWindowSlots = 32;
inline constexpr int kMaxControls = 256;
inline constexpr int kTextSlots = 16;
inline constexpr int kRoleCount = 9;
inline constexpr int kMessageLevels = 16;

// The handle's parts: class id low, (slot + 1) * 256 + control number high.
constexpr int16_t HandleClass(WindowHandle h) { return static_cast<int16_t>(LoWord(h)); }
constexpr uint8_t HandleSlotByte(WindowHandle h) { return static_cast<uint8_t>(HiWord(h) >> 8); }
constexpr uint8_t HandleNumber(WindowHandle h) { return static_cast<uint8_t>(HiWord(h) & 0xFF); }
constexpr WindowHandle MakeWindowHandle(int16_t class_id, int slot, uint8_t number) {
  return static_cast<WindowHandle>(
      MakeLParam(static_cast<uint16_t>(class_id), static_cast<uint16_t>((slot + 1) * 256 + number)));
}
// The slot a handle names, 0 to 31, or -1 for a class handle (slot byte 0) and a slot byte
// of FFh or above 32.
constexpr int HandleSlot(WindowHandle h) {
  const int byte = HandleSlotByte(h);
  return byte >= 1 && byte <= kWindowSlots ? byte - 1 : -1;
}

// One control, 28 bytes as the control block holds it (and memory.swp with it). The block
// gives no alignment, so the fields are read and written through these accessors.
class ControlRecord {
 public:
  uint16_t state() const { return Get<uint16_t>(0); }
  WindowHandle handle() const { return Get<WindowHandle>(2); }
  uint32_t style() const { return Get<uint32_t>(8); }
  int16_t x() const { return Get<int16_t>(12); }
  int16_t y() const { return Get<int16_t>(14); }
  int16_t w() const { return Get<int16_t>(16); }
  int16_t h() const { return Get<int16_t>(18); }
  int16_t background() const { return Get<int16_t>(20); }
  int16_t text() const { return Get<int16_t>(22); }
  int32_t user_value() const { return Get<int32_t>(24); }

  void set_state(uint16_t v) { Set(0, v); }
  void set_handle(WindowHandle v) { Set(2, v); }
  void set_style(uint32_t v) { Set(8, v); }
  void set_rect(int16_t x, int16_t y, int16_t w, int16_t h) {
    Set(12, x);
    Set(14, y);
    Set(16, w);
    Set(18, h);
  }
  void set_background(int16_t v) { Set(20, v); }
  void set_text(int16_t v) { Set(22, v); }
  void set_user_value(int32_t v) { Set(24, v); }

 private:
  template <typename T>
  T Get(int at) const {
    T v;
    std::memcpy(&v, bytes_ + at, sizeof v);
    return v;
  }
  template <typename T>
  void Set(int at, T v) {
    std::memcpy(bytes_ + at, &v, sizeof v);
  }
  uint8_t bytes_[28];
};
static_assert(sizeof(ControlRecord) == 28 && alignof(ControlRecord) == 1);
static_assert(std::is_trivially_copyable_v<ControlRecord>);

// One window slot. The two table pointers point into the slot's locked blocks while the
// window has controls; they never reach a file.
struct WindowRecord {
  uint16_t state;  // kWindowFree, kWindowVisible or kWindowHidden
  WindowHandle handle;
  uint16_t reserved;
  uint32_t style;
  int16_t x, y, w, h;
  int16_t background, active_frame, inactive_frame, active_title, inactive_title, text;
  uint16_t control_count;
  ControlRecord* controls;
  WindowHandle* levels;
  std::array<MemHandle, kTextSlots> text_slots;  // -1 empty
  int32_t user_value;
};

struct ControlBlockPair {
  MemHandle control_block;
  MemHandle level_block;
};

// Desktop, window background, window text, active frame, inactive frame, active title bar,
// inactive title bar, menu bar, menu-bar text.
using ColourRoles = std::array<int16_t, kRoleCount>;
// Blue, red and green levels of one palette entry.
using PaletteLevels = std::array<int16_t, 3>;
using Palette = std::array<PaletteLevels, 16>;

// Until a colour scheme is read, and for what a scheme line lacks: readable roles, and the
// built-in palette.
inline constexpr ColourRoles kInitialRoles = {0x33, 0xFF, 0x00, 0x3F, 0x3F, 0xF3, 0x3F, 0x3F, 0x00};
inline constexpr Palette kBuiltinPalette = {{
    {0, 0, 0},  {10, 0, 0}, {0, 10, 0}, {10, 10, 0}, {0, 0, 10},  {10, 0, 10}, {0, 10, 10}, {10, 10, 10},
    {8, 8, 8},  {15, 0, 0}, {0, 15, 0}, {15, 15, 0}, {0, 0, 15},  {15, 0, 15}, {0, 15, 15}, {15, 15, 15},
}};

// One level of SendMessage's stack.
struct MessageLevel {
  WindowHandle target;
  uint16_t message;
  uint16_t wparam;
  LParam lparam;
  int32_t result;
};

// The window system's one state of the process; it never moves, so WND_GET_TABLES hands out
// pointers into it. Nobody keeps a control or level pointer across a nested send: keep the
// index and the handle and find the entry again.
struct WindowManagerState {
  std::array<WindowRecord, kWindowSlots> records;
  std::array<WindowHandle, kWindowSlots> z_order;  // head active and topmost; 0 fills the rest
  uint16_t slot_count;
  std::array<ControlBlockPair, kWindowSlots> blocks;
  WindowHandle modal_handle;
  uint16_t modal_mode;
  WindowHandle capture_handle;
  uint16_t capture_on;
  uint16_t repaint_pending;
  uint16_t launch_pending;
  uint16_t cursor_shape_changed;
  ColourRoles roles;
  Palette palette;
  uint16_t shadow;
  std::array<MessageLevel, kMessageLevels + 1> levels;  // 1 to 16 in use
  int depth;
};

WindowManagerState& WmState();
// The state as the window manager's initialisation leaves it: every record free, the default
// colour roles and palette, no shadow (a program's start; tests).
void ResetWindowManagerState();

// The record a handle's slot holds when it is in use, else null.
WindowRecord* SlotRecord(WindowHandle h);
// The window record whose handle is exactly h (control number 0), else null.
WindowRecord* WindowRecordOf(WindowHandle h);
// The index of the first control with exactly handle h in rec's table, or -1.
int FindControlIndex(const WindowRecord& rec, WindowHandle h);
// The control with exactly handle h, in its slot's table, or null.
ControlRecord* FindControl(WindowHandle h);

// The first free slot, or -1.
int FindFreeSlot();
// Appends c (its handle set) to slot's tables, growing both blocks by one entry; answers its
// index, or -1 when the window holds kMaxControls already or the blocks cannot grow (a
// message box says which), leaving the earlier controls as they were.
int AppendControl(int slot, const ControlRecord& c);
// Removes the control at index from the table and its entry from the LevelTable, and
// shrinks both blocks to the new count (freed at 0).
void RemoveControl(int slot, int index);
// Locks both blocks of slot again and stores their addresses; a window whose blocks do not
// lock is left with no controls. Answers whether the tables stand.
bool LockControlBlocks(int slot);
void UnlockControlBlocks(int slot);

// The ZOrderList: index of h, or -1; append at the bottom; remove closing the gap.
int ZOrderIndex(WindowHandle h);
void AppendToZOrder(WindowHandle h);
void RemoveFromZOrder(WindowHandle h);

// "~WNDMAN.SWP".
inline constexpr char kWindowImageName[] = "~WNDMAN.SWP";
inline constexpr size_t kWindowImageSize = 3916;
inline constexpr size_t kRecordImageSize = 110;
using WindowImage = std::array<uint8_t, kWindowImageSize>;

WindowImage WriteWindowImage();
// Whether bytes are an image this program can restore: the layout's sizes and counts, the
// handles of the records in use, the ZOrderList, every block an in-use record names
// (GetHandleSize), and a registered procedure for every window's and control's class.
bool CheckWindowImage(std::span<const uint8_t> bytes);
// Reads a checked image into the state; the table pointers stay null until the blocks are
// locked again.
void ReadWindowImage(std::span<const uint8_t> bytes);

// The request records of the WND_ messages, on the sender's stack.
struct CreateWindowRequest {
  uint16_t number;
  uint16_t parent;  // the parent's slot + 1; 0 a top-level window
  int16_t class_id;
  int16_t x, y, w, h;
  uint16_t reserved;
  int16_t colour;  // -1: the window-background role
  WindowHandle handle;
  uint32_t style;
};

struct ColourRequest {
  WindowHandle handle;
  int16_t text, background, active_frame, inactive_frame, active_title, inactive_title;
};

struct WindowRectRequest {
  WindowHandle handle;
  int16_t x, y, w, h;
};

struct TextSlotRequest {
  WindowHandle handle;
  int16_t slot;
  const char* text;  // WND_SET_TEXT
  char* buffer;      // WND_GET_TEXT: holds length + 1 bytes
  uint16_t length;
  int16_t result;
};

struct ValueRequest {
  WindowHandle handle;
  int32_t value;
  int16_t result;
};

struct NextHandleRequest {
  WindowHandle in;
  WindowHandle out;
};

struct FindControlRequest {
  WindowHandle handle;
  uint16_t number;
  WindowHandle out;
};

struct PointOwnerRequest {
  OwnerWord owner;
  int16_t x, y;
};

struct WindowTables {
  WindowRecord* records;
  WindowHandle* z_order;
  uint16_t slot_count;
  ControlBlockPair* pairs;
};
