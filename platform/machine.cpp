#include "platform/machine.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <new>

#include "platform/dos.h"
#include "platform/ivt.h"
#include "platform/mem.h"
#include "platform/memory_switch.h"

namespace machine {

State* g_current = nullptr;

namespace {

constexpr char kMagic[8] = {'P', 'C', '9', '8', 'M', 'A', 'C', 'H'};

size_t g_mapped = 0;
uint32_t g_run = 0;
uint32_t g_last_woken = 0;

void FillHeader(State& s) {
  std::memcpy(s.header.magic, kMagic, sizeof kMagic);
  s.header.kind = kStateKind;
  s.header.version = kStateVersion;
  s.header.size = sizeof(State);
  s.header.image_offset = offsetof(State, memory);
}

// A number that no other machine of this host has had: the process, a count and the time.
uint64_t NewInstance() {
  static uint32_t count = 0;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t ns = static_cast<uint64_t>(now.tv_sec) * 1000000000 + static_cast<uint64_t>(now.tv_nsec);
  return ns ^ uint64_t{static_cast<uint32_t>(getpid())} << 40 ^ uint64_t{++count} << 32;
}

// Placement-constructs a fresh state in zeroed memory.
State* Construct(void* where, const MachineProfile& profile) {
  auto* s = new (where) State{};
  FillHeader(*s);
  s->instance = NewInstance();
  s->profile = profile;
  InitialiseImage(*s);
  return s;
}

void Attach(State* s, size_t mapped) {
  g_current = s;
  g_mapped = mapped;
  ivt::ResetThunks();
  g_run = s->run_counter.fetch_add(1) + 1;
  g_last_woken = s->generation.load();
}

long Futex(std::atomic<uint32_t>* word, int op, uint32_t val, const timespec* timeout) {
  return syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), op, val, timeout, nullptr, 0);
}

// What an older state file hands over: the clock setting and the memory switches.
struct CarryOver {
  int64_t clock_offset_us;
  int64_t virtual_now_us;
  uint8_t memory_switch[8];
};

}  // namespace

OpenStatus Open(const std::string& path, const MachineProfile& profile, std::string* error) {
  Close();
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = path + ": cannot open the machine state: " + std::strerror(errno);
    return OpenStatus::kFailed;
  }
  struct stat st {};
  fstat(fd, &st);
  OpenStatus status = OpenStatus::kOpened;
  bool carry = false;
  CarryOver old{};
  if (st.st_size == 0) {
    status = OpenStatus::kCreated;
  } else {
    Header h{};
    if (st.st_size < static_cast<off_t>(sizeof h) || pread(fd, &h, sizeof h, 0) != sizeof h ||
        std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.kind != kStateKind) {
      *error = path + ": not a machine state file; move it away or choose another machine directory";
      ::close(fd);
      return OpenStatus::kFailed;
    }
    if (h.version > kStateVersion) {
      *error = path + ": made by a newer version of pc98; move it away";
      ::close(fd);
      return OpenStatus::kFailed;
    }
    if (h.version == kStateVersion && (h.size != sizeof(State) || st.st_size != sizeof(State))) {
      *error = path + ": machine state of the wrong size for its version; move it away";
      ::close(fd);
      return OpenStatus::kFailed;
    }
    if (h.version != kStateVersion) {
      old.clock_offset_us = h.clock_offset_us;
      old.virtual_now_us = h.virtual_now_us;
      for (int n = 0; n < 8; ++n) {
        uint8_t b = 0;
        if (pread(fd, &b, 1, h.image_offset + bios::kMemorySwitchBase + 4 * n) == 1) old.memory_switch[n] = b;
      }
      carry = true;
      status = OpenStatus::kRecreated;
    }
  }
  if (status != OpenStatus::kOpened) {
    // The blocks are reserved first: a write through a sparse mapping on a full disk is a
    // SIGBUS. An older state file stays as it was until they are there.
    if (const int err = posix_fallocate(fd, 0, sizeof(State))) {
      ::close(fd);
      if (status == OpenStatus::kCreated) unlink(path.c_str());
      const size_t slash = path.rfind('/');
      *error = err == ENOSPC || err == EDQUOT || err == EFBIG
                   ? "no space for the machine state in " + (slash == std::string::npos ? "." : path.substr(0, slash))
                   : path + ": cannot size the machine state: " + std::strerror(err);
      return OpenStatus::kFailed;
    }
    if (ftruncate(fd, sizeof(State)) != 0) {  // an older state file may be longer
      *error = path + ": cannot size the machine state: " + std::strerror(errno);
      ::close(fd);
      return OpenStatus::kFailed;
    }
  }
  void* p = mmap(nullptr, sizeof(State), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (p == MAP_FAILED) {
    *error = path + ": cannot map the machine state: " + std::strerror(errno);
    return OpenStatus::kFailed;
  }
  State* s = static_cast<State*>(p);
  if (status != OpenStatus::kOpened) {
    std::memset(p, 0, sizeof(State));  // what an older version left between the fields
    s = Construct(p, profile);
    if (carry) {
      s->header.clock_offset_us = old.clock_offset_us;
      s->header.virtual_now_us = old.virtual_now_us;
      for (int n = 0; n < 8; ++n) s->memory[bios::kMemorySwitchBase + 4 * n] = old.memory_switch[n];
    }
  }
  Attach(s, sizeof(State));
  return status;
}

void CreateAnonymous(const MachineProfile& profile) {
  Close();
  void* p = mmap(nullptr, sizeof(State), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) std::abort();
  Attach(Construct(p, profile), sizeof(State));
}

void Close() {
  if (g_current) munmap(g_current, g_mapped);
  g_current = nullptr;
  g_mapped = 0;
}

uint32_t RunId() { return g_run; }

void WakeFrontEnd() {
  State& s = Get();
  uint32_t g = s.generation.load(std::memory_order_relaxed);
  if (g == g_last_woken) return;
  g_last_woken = g;
  // Pairs with the front end's store of frontend_waiting before it sleeps on the word.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (s.frontend_waiting.load(std::memory_order_relaxed))
    Futex(&s.generation, FUTEX_WAKE, INT_MAX, nullptr);
}

uint32_t WaitForGeneration(uint32_t seen, int timeout_ms) {
  State& s = Get();
  s.frontend_waiting.fetch_add(1);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  timespec ts{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
  if (s.generation.load() == seen) Futex(&s.generation, FUTEX_WAIT, seen, timeout_ms < 0 ? nullptr : &ts);
  s.frontend_waiting.fetch_sub(1);
  return s.generation.load();
}

void InitialiseImage(State& s) {
  ivt::InitialiseVectors(s.memory);
  // BIOS ROM and the holes of the address space have no RAM behind them; mem:: answers FFh.
  const BiosProfile& b = s.profile.bios;
  s.memory[0x401] = b.b0401;
  s.memory[0x481] = b.b0481;
  s.memory[0x500] = b.b0500;
  s.memory[0x501] = b.b0501;
  s.memory[0x53B] = b.b053b;
  s.memory[0x54C] = b.b054c;
  s.memory[0x54D] = b.b054d;
  s.memory[0x600 + 0x31] = b.dos0031;
  s.memory[0x600 + 0x113] = b.dos0113;
  // The text screen starts blank: spaces with the shown, white attribute.
  for (uint32_t off = 0; off < 0x1000; off += 2) {
    s.memory[0xA0000 + off] = 0x20;
    s.memory[0xA2000 + off] = 0xE1;
  }
  for (int n = 0; n < 8; ++n) s.memory[bios::kMemorySwitchBase + 4 * n] = b.memory_switch[n];
  InitialiseDevices(s);
  s.display.graphics_on = 1;
  s.display.text_on = 1;
  s.display.cursor_on = 1;
  s.display.mode_ff = 0x00;
  // The boot palette: the eight digital colours at level 7, then at level 15 (8 is grey).
  for (int i = 0; i < 16; ++i) {
    const uint8_t level = i < 8 ? 7 : 15;
    s.display.palette[i][0] = (i & 1) ? level : 0;
    s.display.palette[i][1] = (i & 2) ? level : 0;
    s.display.palette[i][2] = (i & 4) ? level : 0;
  }
  for (int c = 0; c < 3; ++c) s.display.palette[8][c] = 4;
  const uint8_t digital[4] = {0x37, 0x26, 0x15, 0x04};
  std::memcpy(s.display.digital_palette, digital, sizeof digital);
  dos::InitialiseImage(s);
}

}  // namespace machine
