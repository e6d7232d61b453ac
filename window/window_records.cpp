/*
 * Keeps the table of window records, the z-order list and each window's two handle-based blocks of
 * control records and level entries, and converts that state to and from a flat byte image.
 * Pointers into the blocks are cached in the record and hold only while the blocks are locked, so
 * code that resizes a block locks it again and refreshes them. A restore runs CheckWindowImage,
 * then ReadWindowImage, then LockControlBlocks for each slot. The image carries the handles of the
 * blocks, not their contents, so those blocks must still exist when it is read back.
 */
#include "window/window_records.h"

#include <algorithm>

#include "core/byte_order.h"
#include "core/window_hooks.h"
#include "platform/crt.h"

namespace {

WindowManagerState g_state;

constexpr uint16_t kControlBytes = sizeof(ControlRecord);
constexpr uint16_t kLevelBytes = sizeof(WindowHandle);

constexpr char kBoxCaption[] = "Window Manager";

// The image's offsets.
constexpr size_t kZOrderAt = 3520;
// The sections follow each other without gaps: 32 records of 110 bytes end at 3520, 32 handles of
// 4 bytes at 3648, the 2-byte count at 3650 and 32 pairs of 8 bytes at 3906.
constexpr size_t kSlotCountAt = 3648;
constexpr size_t kPairsAt = 3650;
constexpr size_t kModalHandleAt = 3906;
constexpr size_t kModalModeAt = 3910;
constexpr size_t kCaptureAt = 3912;

// Offsets inside one record. The user value's 4 bytes at 106 end the record at 110.
constexpr size_t kStateAt = 0, kHandleAt = 2, kStyleAt = 8, kRectAt = 12, kColoursAt = 20, kCountAt = 32,
                 kControlsAt = 34, kLevelsAt = 38, kTextSlotsAt = 42, kUserValueAt = 106;

void WriteRecord(const WindowRecord& r, uint8_t* p) {
  Put16(p + kStateAt, r.state);
  Put32(p + kHandleAt, static_cast<uint32_t>(r.handle));
  Put16(p + 6, r.reserved);
  Put32(p + kStyleAt, r.style);
  // Ten consecutive 16-bit fields from offset 12; background, at index 4, lands at 12 + 2 * 4 =
  // 20. ReadRecord lists the same fields and both orders must match.
  const int16_t words[] = {r.x, r.y, r.w, r.h, r.background, r.active_frame, r.inactive_frame,
                           r.active_title, r.inactive_title, r.text};
  for (size_t i = 0; i < std::size(words); ++i) Put16(p + kRectAt + 2 * i, static_cast<uint16_t>(words[i]));
  Put16(p + kCountAt, r.control_count);
  // The cached pointers are written as zero because an address means nothing after the blocks are
  // unlocked; the block pairs carry the handles instead.
  Put32(p + kControlsAt, 0);
  Put32(p + kLevelsAt, 0);
  for (int i = 0; i < kTextSlots; ++i) Put32(p + kTextSlotsAt + 4 * i, static_cast<uint32_t>(r.text_slots[i]));
  Put32(p + kUserValueAt, static_cast<uint32_t>(r.user_value));
}

// Leaves controls and levels null even when control_count is above zero; LockControlBlocks fills
// them in.
WindowRecord ReadRecord(const uint8_t* p) {
  WindowRecord r{};
  r.state = Get16(p + kStateAt);
  r.handle = static_cast<WindowHandle>(Get32(p + kHandleAt));
  r.reserved = Get16(p + 6);
  r.style = Get32(p + kStyleAt);
  int16_t* words[] = {&r.x, &r.y, &r.w, &r.h, &r.background, &r.active_frame, &r.inactive_frame,
                      &r.active_title, &r.inactive_title, &r.text};
  for (size_t i = 0; i < std::size(words); ++i) *words[i] = static_cast<int16_t>(Get16(p + kRectAt + 2 * i));
  r.control_count = Get16(p + kCountAt);
  for (int i = 0; i < kTextSlots; ++i) r.text_slots[i] = static_cast<MemHandle>(Get32(p + kTextSlotsAt + 4 * i));
  r.user_value = static_cast<int32_t>(Get32(p + kUserValueAt));
  return r;
}

const uint8_t* RecordAt(std::span<const uint8_t> bytes, int slot) { return bytes.data() + kRecordImageSize * slot; }
WindowHandle ZOrderAt(std::span<const uint8_t> bytes, int i) {
  return static_cast<WindowHandle>(Get32(bytes.data() + kZOrderAt + 4 * i));
}
ControlBlockPair PairAt(std::span<const uint8_t> bytes, int slot) {
  const uint8_t* p = bytes.data() + kPairsAt + 8 * slot;
  return {static_cast<MemHandle>(Get32(p)), static_cast<MemHandle>(Get32(p + 4))};
}

// A negative size counts as a missing block, whatever number of bytes is asked for.
bool BlockHolds(MemHandle handle, int32_t bytes) {
  const int32_t size = GetHandleSize(handle);
  return size >= 0 && size >= bytes;
}

// Every control's class (its LevelTable entry names it) has a procedure in this program.
bool ControlClassesRegistered(MemHandle level_block, int count) {
  const auto* levels = LockHandleAs<WindowHandle>(level_block);
  bool registered = levels != nullptr;
  for (int i = 0; registered && i < count; ++i) registered = ClassHasProc(HandleClass(levels[i])) == 1;
  UnlockHandle(level_block);  // as the save left it
  return registered;
}

// A record in use names its own slot as a window of a class this program has, and every
// block it names exists.
bool RecordInUseValid(const WindowRecord& r, const ControlBlockPair& pair, int slot) {
  // The slot byte counts from one, so the record in slot 3 must carry 4; number 0 marks the window
  // itself, not a control.
  if (HandleSlotByte(r.handle) != slot + 1 || HandleNumber(r.handle) != 0) return false;
  if (r.control_count > kMaxControls || ClassHasProc(HandleClass(r.handle)) != 1) return false;
  // The blocks are looked at only when there are controls, because a pair can keep old handle
  // numbers after its blocks are freed. The sizes are tested before the level block is locked and
  // read, so the loop over its entries stays inside it.
  if (r.control_count > 0 && (!BlockHolds(pair.control_block, r.control_count * kControlBytes) ||
                              !BlockHolds(pair.level_block, r.control_count * kLevelBytes) ||
                              !ControlClassesRegistered(pair.level_block, r.control_count)))
    return false;
  for (MemHandle text : r.text_slots)
    if (text != kNoHandle && !BlockHolds(text, 1)) return false;
  return true;
}

// After a ReallocHandle, whatever it answered: the data may have moved, and the lock flag may
// have been cleared.
bool Relock(int slot) {
  // Both pointers are replaced even when only one lock succeeds, so a caller that gets false must
  // treat the window as having no usable controls.
  WindowRecord& rec = g_state.records[slot];
  const ControlBlockPair& pair = g_state.blocks[slot];
  rec.controls = LockHandleAs<ControlRecord>(pair.control_block);
  rec.levels = LockHandleAs<WindowHandle>(pair.level_block);
  return rec.controls && rec.levels;
}

// The pair keeps its handle numbers, so control_count must be 0 afterwards: that is what tells the
// other functions there are no blocks.
void FreeControlBlocks(int slot) {
  WindowRecord& rec = g_state.records[slot];
  const ControlBlockPair& pair = g_state.blocks[slot];
  UnlockHandle(pair.control_block);
  FreeHandle(pair.control_block);
  UnlockHandle(pair.level_block);
  FreeHandle(pair.level_block);
  rec.controls = nullptr;
  rec.levels = nullptr;
}

}  // namespace

WindowManagerState& WmState() { return g_state; }

// Frees no blocks: the handles held in the old state are simply dropped.
void ResetWindowManagerState() {
  g_state = WindowManagerState{};
  g_state.slot_count = kWindowSlots;
  g_state.roles = kInitialRoles;
  g_state.palette = kBuiltinPalette;
}

// Looks only at the slot part of the handle, so a control's handle finds the window that owns it.
WindowRecord* SlotRecord(WindowHandle h) {
  const int slot = HandleSlot(h);
  if (slot < 0 || g_state.records[slot].state == kWindowFree) return nullptr;
  return &g_state.records[slot];
}

// Needs the whole handle to match, so a control's handle, or an old handle to a reused slot, gives
// null.
WindowRecord* WindowRecordOf(WindowHandle h) {
  WindowRecord* rec = SlotRecord(h);
  return rec && rec->handle == h ? rec : nullptr;
}

// The blocks must be locked: UnlockControlBlocks nulls the pointer but leaves the count, and this
// loop would then read through null.
int FindControlIndex(const WindowRecord& rec, WindowHandle h) {
  for (int i = 0; i < rec.control_count; ++i)
    if (rec.controls[i].handle() == h) return i;
  return -1;
}

ControlRecord* FindControl(WindowHandle h) {
  WindowRecord* rec = SlotRecord(h);
  if (!rec || HandleNumber(h) == 0) return nullptr;
  const int i = FindControlIndex(*rec, h);
  return i < 0 ? nullptr : &rec->controls[i];
}

// Does not reserve the slot; it is found again until its state is changed.
int FindFreeSlot() {
  for (int slot = 0; slot < kWindowSlots; ++slot)
    if (g_state.records[slot].state == kWindowFree) return slot;
  return -1;
}

// Returns the new control's index, or -1 with the control not added. The new entry goes last in
// both blocks, and the count is raised only after both are written.
int AppendControl(int slot, const ControlRecord& c) {
  WindowRecord& rec = g_state.records[slot];
  ControlBlockPair& pair = g_state.blocks[slot];
  const int count = rec.control_count;
  // The copy buffers of a shrink hold 256 entries.
  if (count >= kMaxControls) return -1;
  if (count == 0) {
    const MemHandle controls = AllocHandle(kControlBytes, 0);
    const MemHandle levels = controls == kNoHandle ? kNoHandle : AllocHandle(kLevelBytes, 0);
    // One test covers both failures, since levels stays kNoHandle when the first allocation fails.
    if (levels == kNoHandle) {
      FreeHandle(controls);
      winsys::MessageBox(kBoxCaption, "Memory Alloc Error(Ctrl Table)", nullptr, 0, winsys::MB_OK);
      return -1;
    }
    pair = {controls, levels};
    if (!Relock(slot)) {
      FreeControlBlocks(slot);
      return -1;
    }
  } else {
    UnlockHandle(pair.control_block);
    UnlockHandle(pair.level_block);
    const auto new_count = static_cast<uint16_t>(count + 1);
    // If only the second call fails, the control block has room for one entry too many. That does
    // no harm, as the count stays at its old value and the next append asks for the same size
    // again.
    const bool grown = ReallocHandle(static_cast<uint16_t>(new_count * kControlBytes), pair.control_block) == kDone &&
                       ReallocHandle(static_cast<uint16_t>(new_count * kLevelBytes), pair.level_block) == kDone;
    if (!Relock(slot)) {
      // Without both pointers the entries can't be reached, so a zero count keeps later loops from
      // walking them.
      rec.control_count = 0;
      return -1;
    }
    if (!grown) {
      winsys::MessageBox(kBoxCaption, "Memory Realloc Error(Ctrl Table)", nullptr, 0, winsys::MB_OK);
      return -1;
    }
  }
  rec.controls[count] = c;
  rec.levels[count] = c.handle();
  rec.control_count = static_cast<uint16_t>(count + 1);
  return count;
}

void RemoveControl(int slot, int index) {
  WindowRecord& rec = g_state.records[slot];
  const ControlBlockPair& pair = g_state.blocks[slot];
  const int count = rec.control_count;
  if (index < 0 || index >= count) return;
  const WindowHandle handle = rec.controls[index].handle();
  std::copy(rec.controls + index + 1, rec.controls + count, rec.controls + index);
  WindowHandle* level_end = rec.levels + count;
  // The level block may be in a different order from the control block, so the entry is found by
  // its handle and not by index.
  WindowHandle* level = std::find(rec.levels, level_end, handle);
  if (level != level_end) std::copy(level + 1, level_end, level);
  rec.control_count = static_cast<uint16_t>(count - 1);
  if (rec.control_count == 0) {
    // The last control takes both blocks with it; the next AppendControl sees a count of 0 and
    // allocates new ones.
    FreeControlBlocks(slot);
    return;
  }
  // Shrinking in place keeps the old, larger blocks valid when it cannot be done.
  UnlockHandle(pair.control_block);
  UnlockHandle(pair.level_block);
  const bool controls = ReallocHandle(static_cast<uint16_t>(rec.control_count * kControlBytes), pair.control_block) == kDone;
  const bool levels = ReallocHandle(static_cast<uint16_t>(rec.control_count * kLevelBytes), pair.level_block) == kDone;
  if (!controls) crt::Printf("Memory Error(CTL TBL)\n");
  if (!levels) crt::Printf("Memory Error(LEVEL TBL)\n");
  if (!Relock(slot)) rec.control_count = 0;
}

// A window without controls succeeds with nothing to lock. On failure the window is left with no
// controls, so its count and pointers still agree.
bool LockControlBlocks(int slot) {
  WindowRecord& rec = g_state.records[slot];
  if (rec.control_count == 0) return true;
  if (Relock(slot)) return true;
  rec.control_count = 0;
  rec.controls = nullptr;
  rec.levels = nullptr;
  return false;
}

// The count is kept so that LockControlBlocks knows there are blocks to lock again.
void UnlockControlBlocks(int slot) {
  WindowRecord& rec = g_state.records[slot];
  if (rec.control_count == 0) return;
  UnlockHandle(g_state.blocks[slot].control_block);
  UnlockHandle(g_state.blocks[slot].level_block);
  rec.controls = nullptr;
  rec.levels = nullptr;
}

// Passing 0 finds the first empty entry, which AppendToZOrder uses as the end of the list. A full
// list gives -1 and the append does nothing.
int ZOrderIndex(WindowHandle h) {
  for (int i = 0; i < kWindowSlots; ++i)
    if (g_state.z_order[i] == h) return i;
  return -1;
}

void AppendToZOrder(WindowHandle h) {
  const int at = ZOrderIndex(0);
  if (at >= 0) g_state.z_order[at] = h;
}

void RemoveFromZOrder(WindowHandle h) {
  const int at = ZOrderIndex(h);
  // Handle 0 would match an empty entry, so it is turned away here.
  if (at < 0 || h == 0) return;
  // Closing the gap keeps used entries contiguous from the head, which CheckWindowImage insists
  // on: A, B, C, 0 without B becomes A, C, 0, 0.
  std::copy(g_state.z_order.begin() + at + 1, g_state.z_order.end(), g_state.z_order.begin() + at);
  g_state.z_order.back() = 0;
}

// The roles and the palette are not part of the image, and ReadWindowImage leaves them as they
// are.
WindowImage WriteWindowImage() {
  WindowImage image{};
  for (int slot = 0; slot < kWindowSlots; ++slot)
    WriteRecord(g_state.records[slot], image.data() + kRecordImageSize * slot);
  for (int i = 0; i < kWindowSlots; ++i) Put32(image.data() + kZOrderAt + 4 * i, static_cast<uint32_t>(g_state.z_order[i]));
  Put16(image.data() + kSlotCountAt, g_state.slot_count);
  for (int slot = 0; slot < kWindowSlots; ++slot) {
    Put32(image.data() + kPairsAt + 8 * slot, static_cast<uint32_t>(g_state.blocks[slot].control_block));
    Put32(image.data() + kPairsAt + 8 * slot + 4, static_cast<uint32_t>(g_state.blocks[slot].level_block));
  }
  Put32(image.data() + kModalHandleAt, static_cast<uint32_t>(g_state.modal_handle));
  Put16(image.data() + kModalModeAt, g_state.modal_mode);
  Put32(image.data() + kCaptureAt, static_cast<uint32_t>(g_state.capture_handle));
  return image;
}

bool CheckWindowImage(std::span<const uint8_t> bytes) {
  // The length is tested first, so that no offset is read from a short file; extra bytes at the
  // end are accepted.
  if (bytes.size() < kWindowImageSize || Get16(bytes.data() + kSlotCountAt) != kWindowSlots) return false;
  // The list: contiguous from the head, each entry a record in use, each record in use once.
  int listed = 0;
  while (listed < kWindowSlots && ZOrderAt(bytes, listed) != 0) ++listed;
  for (int i = listed; i < kWindowSlots; ++i)
    if (ZOrderAt(bytes, i) != 0) return false;
  int in_use = 0;
  for (int slot = 0; slot < kWindowSlots; ++slot) {
    const WindowRecord r = ReadRecord(RecordAt(bytes, slot));
    if (r.state > kWindowHidden) return false;
    if (r.state == kWindowFree) continue;
    ++in_use;
    if (!RecordInUseValid(r, PairAt(bytes, slot), slot)) return false;
    int times = 0;
    for (int i = 0; i < listed; ++i) times += ZOrderAt(bytes, i) == r.handle;
    if (times != 1) return false;
  }
  // Each record in use was found once in the list, so a longer list has an entry that names no
  // such record: three records with four entries fail here.
  return in_use == listed;
}

// Checks nothing itself and overwrites the live state, so the bytes must have passed
// CheckWindowImage first.
void ReadWindowImage(std::span<const uint8_t> bytes) {
  for (int slot = 0; slot < kWindowSlots; ++slot) g_state.records[slot] = ReadRecord(RecordAt(bytes, slot));
  for (int i = 0; i < kWindowSlots; ++i) g_state.z_order[i] = ZOrderAt(bytes, i);
  g_state.slot_count = Get16(bytes.data() + kSlotCountAt);
  for (int slot = 0; slot < kWindowSlots; ++slot) g_state.blocks[slot] = PairAt(bytes, slot);
  g_state.modal_handle = static_cast<WindowHandle>(Get32(bytes.data() + kModalHandleAt));
  g_state.modal_mode = Get16(bytes.data() + kModalModeAt);
  g_state.capture_handle = static_cast<WindowHandle>(Get32(bytes.data() + kCaptureAt));
}
