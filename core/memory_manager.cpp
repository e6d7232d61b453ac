#include "core/memory_manager.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings_file.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/sjis.h"

namespace {

constexpr int kHandles = kMemGroups * kMemGroupBits;
constexpr int16_t kNoNode = -1;
constexpr uint16_t kMeasureParagraphs = 4096;
constexpr int kMeasureBlocks = 64;  // DOS handing out block after block must not keep us here
constexpr uint16_t kMessage19 = 19;  // what MEM_FORWARD sends to everyone

// memory.swp: the state block, the node count, then per block a 16-byte image and its data.
constexpr size_t kCountAt = 30;  // after the 30-byte state block
constexpr size_t kEntriesAt = 32;
constexpr size_t kImageBytes = 16;
constexpr size_t kImageBit = 0, kImageGroup = 2, kImageSize = 4, kImageLock = 7;

// One block. Its row in the node table is group * 32 + bit, so a handle finds its node at
// once; the links keep each group's order (newest first), which memory.swp keeps.
struct MemNode {
  int16_t prev, next;
  uint16_t size;
  uint8_t locked;
  uint8_t* data;  // the host heap
};

constexpr MemNode kEmptyNode{kNoNode, kNoNode, 0, 0, nullptr};

struct MemGroupRow {
  uint32_t bitmap;
  int16_t head;
};

struct Manager {
  std::array<MemGroupRow, kMemGroups> groups;
  std::array<MemNode, kHandles> nodes;
  uint32_t available;  // what DOS could give at initialisation
  uint32_t used;       // every block's size plus kMemNodeBytes for its node
};

Manager g_mem;

void Report(uint16_t code) { ReportServiceError(SVC_MEMORY, 0, code, 0); }

int RowOf(MemHandle handle) {
  const auto group = static_cast<uint32_t>(handle) >> 16, bit = static_cast<uint32_t>(handle) & 0xFFFF;
  if (group >= kMemGroups || bit >= kMemGroupBits) return -1;
  return static_cast<int>(group * kMemGroupBits + bit);
}

MemHandle HandleOf(int row) { return (row / kMemGroupBits) << 16 | row % kMemGroupBits; }

bool InUse(int row) { return row >= 0 && (g_mem.groups[row / kMemGroupBits].bitmap >> row % kMemGroupBits & 1); }

MemNode* FindMemNode(MemHandle handle) {
  const int row = RowOf(handle);
  return InUse(row) ? &g_mem.nodes[row] : nullptr;
}

// The first group that is not full, its lowest clear bit; -1 when all 2,048 are in use.
int AllocHandleSlot() {
  for (int group = 0; group < kMemGroups; ++group) {
    const uint32_t bitmap = g_mem.groups[group].bitmap;
    if (bitmap == 0xFFFFFFFFu) continue;
    const int bit = std::countr_one(bitmap);
    g_mem.groups[group].bitmap = bitmap | 1u << bit;
    return group * kMemGroupBits + bit;
  }
  return -1;
}

void LinkAtHead(int row) {
  MemGroupRow& group = g_mem.groups[row / kMemGroupBits];
  MemNode& node = g_mem.nodes[row];
  node.prev = kNoNode;
  node.next = group.head;
  if (group.head != kNoNode) g_mem.nodes[group.head].prev = static_cast<int16_t>(row);
  group.head = static_cast<int16_t>(row);
}

void LinkAtTail(int row) {
  MemGroupRow& group = g_mem.groups[row / kMemGroupBits];
  MemNode& node = g_mem.nodes[row];
  node.next = kNoNode;
  node.prev = kNoNode;
  if (group.head == kNoNode) {
    group.head = static_cast<int16_t>(row);
    return;
  }
  int16_t tail = group.head;
  while (g_mem.nodes[tail].next != kNoNode) tail = g_mem.nodes[tail].next;
  g_mem.nodes[tail].next = static_cast<int16_t>(row);
  node.prev = tail;
}

void ReleaseNode(int row) {
  MemGroupRow& group = g_mem.groups[row / kMemGroupBits];
  MemNode& node = g_mem.nodes[row];
  if (node.prev != kNoNode)
    g_mem.nodes[node.prev].next = node.next;
  else
    group.head = node.next;
  if (node.next != kNoNode) g_mem.nodes[node.next].prev = node.prev;
  group.bitmap &= ~(1u << row % kMemGroupBits);
  std::free(node.data);
  g_mem.used -= node.size + kMemNodeBytes;
  node = kEmptyNode;
}

// Whether a used count stays within what DOS could give.
bool Fits(uint64_t used) { return used <= g_mem.available; }

// Size 0 is a valid empty block; the host heap is not asked for nothing. New bytes are zero,
// so that memory.swp never carries what the host heap held before.
uint8_t* NewData(uint16_t size) { return static_cast<uint8_t*>(std::calloc(std::max<size_t>(size, 1), 1)); }

// Asks DOS for 64 KB blocks, then for the largest it offers, until it has nothing left; gives
// everything back and answers the bytes it got.
uint32_t MeasureDosMemory() {
  uint16_t kept[kMeasureBlocks];
  int count = 0;
  uint32_t paragraphs = 0;
  uint16_t ask = kMeasureParagraphs;
  while (count < kMeasureBlocks) {
    uint16_t segment = 0, largest = 0;
    const dos::Error e = dos::Allocate(ask, &segment, &largest);
    if (e == dos::kOk) {
      kept[count++] = segment;
      paragraphs += ask;
    } else if (e == dos::kNotEnoughMemory && largest > 0) {
      ask = largest;
    } else {
      break;
    }
  }
  for (int i = 0; i < count; ++i) dos::Free(kept[i]);
  return paragraphs * 16;
}

void Initialise() {
  // A program creates the service once; a second start in the same process (tests) gives
  // back what the heap held.
  for (int row = 0; row < kHandles; ++row)
    if (InUse(row)) std::free(g_mem.nodes[row].data);
  for (MemGroupRow& group : g_mem.groups) group = {0, kNoNode};
  g_mem.nodes.fill(kEmptyNode);
  g_mem.used = 0;
  g_mem.available = MeasureDosMemory();
}

int32_t OnAlloc(uint16_t size, MemRequest& request) {
  if (!Fits(uint64_t{g_mem.used} + kMemNodeBytes)) {
    Report(MEM_ERR_ALLOC);
    crt::Printf("%s\n", "管理テーブル獲得失敗!!"_sj);
    return kFailed;
  }
  uint8_t* data = Fits(uint64_t{g_mem.used} + kMemNodeBytes + size) ? NewData(size) : nullptr;
  if (!data) {
    Report(MEM_ERR_ALLOC);
    return kFailed;
  }
  const int row = AllocHandleSlot();
  if (row < 0) {
    std::free(data);
    crt::Printf("%s\n", "ハンドル獲得失敗!!"_sj);
    return kFailed;
  }
  LinkAtHead(row);
  MemNode& node = g_mem.nodes[row];
  node.size = size;
  node.locked = 0;
  node.data = data;
  g_mem.used += size + kMemNodeBytes;
  request.handle = HandleOf(row);
  return kDone;
}

int32_t OnFree(const MemRequest& request) {
  const int row = RowOf(request.handle);
  if (!InUse(row)) {
    Report(MEM_ERR_NOT_IN_USE);
    return kFailed;
  }
  ReleaseNode(row);
  return kDone;
}

int32_t OnRealloc(uint16_t size, const MemRequest& request) {
  MemNode* node = FindMemNode(request.handle);
  if (!node) {
    Report(MEM_ERR_NOT_IN_USE);
    crt::Printf("Realloc Error\n");
    return kFailed;
  }
  // A refused resize leaves the block as it was, lock flag included.
  uint8_t* data = Fits(uint64_t{g_mem.used} - node->size + size)
                      ? static_cast<uint8_t*>(std::realloc(node->data, std::max<size_t>(size, 1)))
                      : nullptr;
  if (!data) {
    Report(MEM_ERR_RESIZE);
    return kFailed;
  }
  if (size > node->size) std::memset(data + node->size, 0, size - node->size);
  g_mem.used = g_mem.used - node->size + size;
  node->locked = 0;
  node->data = data;
  node->size = size;
  return kDone;
}

// The record that a client call passes, or null.
MemRequest* RequestOf(const MessageFrame& frame) { return LParamToPtr<MemRequest>(frame.lparam); }

// --- memory.swp -----------------------------------------------------------------------------

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// WORKPATH + "memory.swp"; false without the key.
bool SwapPath(std::string* path) {
  char work[kIniPathSize];
  if (ReadIniValue("WORK", "WORKPATH", work, sizeof work) != 0) return false;
  *path = std::string(work) + kMemSwapName;
  return true;
}

// The whole file as it is written: groups 63 down to 0, each list from its head.
std::vector<uint8_t> SwapImage() {
  std::vector<uint8_t> out;
  Put32(out, 0);  // the state block's pointer, never set
  Put16(out, 0);  // its word, never set
  Put32(out, g_mem.available);
  Put32(out, g_mem.used);
  for (int i = 0; i < 4; ++i) Put32(out, 0);  // kinds 1 and 2: total and used
  uint16_t count = 0;
  for (const MemGroupRow& group : g_mem.groups)
    for (int16_t row = group.head; row != kNoNode; row = g_mem.nodes[row].next) ++count;
  Put16(out, count);
  for (int group = kMemGroups - 1; group >= 0; --group) {
    for (int16_t row = g_mem.groups[group].head; row != kNoNode; row = g_mem.nodes[row].next) {
      const MemNode& node = g_mem.nodes[row];
      Put16(out, static_cast<uint32_t>(row % kMemGroupBits));
      Put16(out, static_cast<uint32_t>(group));
      Put16(out, node.size);
      out.push_back(0);  // kind: the far heap
      out.push_back(node.locked);
      out.push_back(0);
      out.push_back(0);  // not used
      Put32(out, 0);     // the data's address: no host address leaves the process
      Put16(out, 0);
      out.insert(out.end(), node.data, node.data + node.size);
    }
  }
  return out;
}

bool WriteAll(uint16_t file, const std::vector<uint8_t>& bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const auto chunk = static_cast<uint16_t>(std::min<size_t>(bytes.size() - at, 0x8000));
    uint16_t done = 0;
    if (dos::Write(file, bytes.data() + at, chunk, &done) != dos::kOk || done != chunk) return false;
    at += chunk;
  }
  return true;
}

// MSG_SAVE_STATE, the last class to receive it: every block to memory.swp, then every block
// freed, so that the program ends with an empty heap.
int32_t MemSwapOut() {
  std::string path;
  if (!SwapPath(&path)) return kFailed;
  uint16_t file = 0;
  if (dos::Create(path, 0, &file) != dos::kOk) {
    Report(MEM_ERR_SWAP_WRITE);
    return kFailed;
  }
  const bool written = WriteAll(file, SwapImage());
  if (dos::Close(file) != dos::kOk || !written) {
    Report(MEM_ERR_SWAP_WRITE);
    return kFailed;
  }
  for (int group = 0; group < kMemGroups; ++group) {
    for (int16_t row = g_mem.groups[group].head; row != kNoNode;) {
      const int16_t next = g_mem.nodes[row].next;
      FreeHandle(HandleOf(row));
      row = next;
    }
  }
  return kDone;
}

struct SwapEntry {
  int row;
  uint16_t size;
  uint8_t locked;
  size_t data_at;
};

// Checks the whole file before anything is built: the header, the node count, each entry's
// group and bit, no handle twice, every block within the file and all of them within memory.
bool ParseSwap(const std::vector<uint8_t>& file, std::vector<SwapEntry>* entries) {
  if (file.size() < kEntriesAt) return false;
  const uint16_t count = Get16(&file[kCountAt]);
  if (count > kHandles) return false;
  std::array<bool, kHandles> seen{};
  uint64_t need = g_mem.used;
  size_t at = kEntriesAt;
  for (int i = 0; i < count; ++i) {
    if (file.size() - at < kImageBytes) return false;
    const uint16_t bit = Get16(&file[at + kImageBit]), group = Get16(&file[at + kImageGroup]);
    const uint16_t size = Get16(&file[at + kImageSize]);
    if (group >= kMemGroups || bit >= kMemGroupBits) return false;
    const int row = group * kMemGroupBits + bit;
    if (seen[row]) return false;
    seen[row] = true;
    if (file.size() - at - kImageBytes < size) return false;
    need += size + kMemNodeBytes;
    entries->push_back({row, size, file[at + kImageLock], at + kImageBytes});
    at += kImageBytes + size;
  }
  return need <= g_mem.available;
}

bool ReadSwapFile(uint16_t file, std::vector<uint8_t>* bytes) {
  uint32_t end = 0, at = 0;
  if (dos::Seek(file, dos::kSeekEnd, 0, &end) != dos::kOk || dos::Seek(file, dos::kSeekSet, 0, &at) != dos::kOk)
    return false;
  // Bytes past the largest layout that fits in memory are never looked at.
  const uint64_t largest = kEntriesAt + uint64_t{kHandles} * kImageBytes + g_mem.available;
  bytes->resize(static_cast<size_t>(std::min<uint64_t>(end, largest)));
  for (size_t got = 0; got < bytes->size();) {
    const auto chunk = static_cast<uint16_t>(std::min<size_t>(bytes->size() - got, 0x8000));
    uint16_t done = 0;
    if (dos::Read(file, bytes->data() + got, chunk, &done) != dos::kOk || done != chunk) return false;
    got += chunk;
  }
  return true;
}

// Builds every block of the file under its handle, each appended behind its group's list so
// that the order comes back; nothing stays when one cannot be built.
bool BuildFromSwap(const std::vector<uint8_t>& file, const std::vector<SwapEntry>& entries) {
  for (size_t i = 0; i < entries.size(); ++i) {
    const SwapEntry& e = entries[i];
    uint8_t* data = NewData(e.size);
    if (!data) {
      while (i-- > 0) ReleaseNode(entries[i].row);
      return false;
    }
    std::memcpy(data, &file[e.data_at], e.size);
    g_mem.groups[e.row / kMemGroupBits].bitmap |= 1u << e.row % kMemGroupBits;
    LinkAtTail(e.row);
    MemNode& node = g_mem.nodes[e.row];
    node.size = e.size;
    node.locked = e.locked;
    node.data = data;
    g_mem.used += e.size + kMemNodeBytes;
  }
  return true;
}

// The swap-in of a restart: memory.swp is deleted once every block stands again; a file that
// fails a check builds nothing and stays.
int32_t MemSwapIn() {
  std::string path;
  if (!SwapPath(&path)) return kFailed;
  uint16_t file = 0;
  if (dos::Open(path, dos::kOpenRead, &file) != dos::kOk) {
    Report(MEM_ERR_SWAP_READ);
    return kFailed;
  }
  std::vector<uint8_t> bytes;
  std::vector<SwapEntry> entries;
  const bool built = ReadSwapFile(file, &bytes) && ParseSwap(bytes, &entries) && BuildFromSwap(bytes, entries);
  dos::Close(file);
  if (!built) {
    Report(MEM_ERR_SWAP_READ);
    return kFailed;
  }
  dos::Delete(path);
  return kDone;
}

int32_t Send(uint16_t message, uint16_t wparam, MemRequest& request) {
  return SendToClass(SVC_MEMORY, 0, message, 0, 0, 0, 0, 0, wparam, PtrToLParam(&request));
}

int32_t RequestFor(MemHandle handle, uint16_t message, uint16_t wparam = 0) {
  MemRequest request{};
  request.handle = handle;
  return Send(message, wparam, request) == kDone ? kDone : kFailed;
}

}  // namespace

int32_t MemoryManagerProc(MessageFrame frame) {
  switch (frame.message) {
    case MSG_CREATE:
      Initialise();
      return frame.wparam & MEM_CREATE_RESTART ? MemSwapIn() : kDone;
    case MSG_DESTROY:
    case MEM_RESERVED1:
    case MEM_RESERVED2:
      return kDone;
    case MSG_SAVE_STATE:
      return MemSwapOut();
    case MSG_RESTORE_STATE:
      return kDone;  // the restart swapped in at MSG_CREATE
    case MEM_FORWARD: {
      const MemRequest* request = RequestOf(frame);
      return SendToClass(-1, -1, kMessage19, 0, 0, 0, 0, 0, frame.wparam, request ? request->handle : 0);
    }
    default:
      break;
  }
  if (frame.message < MEM_ALLOC || frame.message > MEM_GET_SIZE) return kPassOn;
  MemRequest* request = RequestOf(frame);
  if (!request) return kFailed;
  switch (frame.message) {
    case MEM_ALLOC:
      return OnAlloc(frame.wparam, *request);
    case MEM_FREE:
      return OnFree(*request);
    case MEM_REALLOC:
      return OnRealloc(frame.wparam, *request);
    case MEM_STATUS:
      request->free[0] = g_mem.available - g_mem.used;
      request->free[1] = request->free[2] = 0;
      return kDone;
    default:
      break;
  }
  MemNode* node = FindMemNode(request->handle);
  if (!node) {
    Report(MEM_ERR_NOT_IN_USE);
    if (frame.message == MEM_GET_SIZE) crt::Printf("GetMemsize Error\n");
    return kFailed;
  }
  switch (frame.message) {
    case MEM_LOCK:
      node->locked = 1;
      request->data = node->data;
      return kDone;
    case MEM_UNLOCK:
      node->locked = 0;
      return kDone;
    default:  // MEM_GET_SIZE
      request->size = node->size;
      return kDone;
  }
}

MemHandle AllocHandle(uint16_t size, uint16_t flags) {
  MemRequest request{};
  request.flags = flags;
  return Send(MEM_ALLOC, size, request) == kDone ? request.handle : kNoHandle;
}

int32_t FreeHandle(MemHandle handle) { return RequestFor(handle, MEM_FREE); }

int32_t ReallocHandle(uint16_t size, MemHandle handle) { return RequestFor(handle, MEM_REALLOC, size); }

uint8_t* LockHandle(MemHandle handle) {
  MemRequest request{};
  request.handle = handle;
  return Send(MEM_LOCK, 0, request) == kDone ? request.data : nullptr;
}

int32_t UnlockHandle(MemHandle handle) { return RequestFor(handle, MEM_UNLOCK); }

int32_t GetHandleSize(MemHandle handle) {
  MemRequest request{};
  request.handle = handle;
  return Send(MEM_GET_SIZE, 0, request) == kDone ? request.size : kFailed;
}

int32_t GetMemoryStatus(uint32_t* kind0, uint32_t* kind1, uint32_t* kind2) {
  MemRequest request{};
  if (Send(MEM_STATUS, 0, request) != kDone) return kFailed;
  *kind0 = request.free[0];
  *kind1 = request.free[1];
  *kind2 = request.free[2];
  return kDone;
}
