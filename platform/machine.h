// One simulated PC-98: its whole state in one fixed, versioned layout that lives in a
// file-backed shared mapping (anonymous for unit tests), so that each program run, as its own
// process, and the front end see the same machine.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/device_state.h"
#include "platform/display_state.h"
#include "platform/dos_state.h"
#include "platform/host_input.h"
#include "platform/profile.h"

namespace machine {

inline constexpr uint32_t kMemorySize = 0x100000;  // the 1 MB real-mode address space
inline constexpr uint32_t kStateVersion = 3;
// The screen in bands of 16 pixel lines, one text row each.
inline constexpr int kBandLines = 16;
inline constexpr int kBands = 25;
inline constexpr uint32_t kStateKind = 0x3839;     // "98": a machine state, not some other file

// The header never changes between versions, so that a newer build can carry the clock
// setting and the memory switches of an older state file over when it re-creates it.
struct Header {
  char magic[8];               // "PC98MACH"
  uint32_t kind;
  uint32_t version;
  uint32_t size;               // size of the whole state of this version
  uint32_t image_offset;       // where the memory image starts in the file
  int64_t clock_offset_us;     // the DOS clock setting: machine time minus host local time
  int64_t virtual_now_us;      // machine time when the clock runs virtually
};

struct State {
  Header header;
  // Bumped by every write that can change what the screen shows; the front ends compare it.
  std::atomic<uint32_t> generation;
  // Program runs attached so far; each process takes the next as its run id.
  std::atomic<uint32_t> run_counter;
  // Set while a front end sleeps on the generation word.
  std::atomic<uint32_t> frontend_waiting;
  // The generation of each band's last change: a front end composes only the bands that moved.
  std::atomic<uint32_t> band_generation[kBands];
  // Tells this machine from one that a front end composed before it.
  uint64_t instance;
  uint8_t memory[kMemorySize];
  DisplayState display;
  DeviceState devices;
  DosState dos;
  MachineProfile profile;
  hostinput::Queue host_input;
};

static_assert(std::is_standard_layout_v<State>);
static_assert(std::atomic<uint32_t>::is_always_lock_free);

enum class OpenStatus { kOpened, kCreated, kRecreated, kFailed };

// Maps the state file at path, creating it from the profile when it is missing and
// re-creating it when it is of an older version. A file that is not a machine state, of a
// newer version or of the wrong size for its version is refused with a message in *error, and
// so is a new state file that finds no space (none is left behind).
OpenStatus Open(const std::string& path, const MachineProfile& profile, std::string* error);

// A fresh machine in anonymous shared memory (seen by children after fork), for tests.
void CreateAnonymous(const MachineProfile& profile);

// Unmaps the current machine.
void Close();

// The current machine of this process; Open or CreateAnonymous must have run.
extern State* g_current;
inline State& Get() { return *g_current; }
inline bool IsOpen() { return g_current != nullptr; }

// This process's run id, taken when it attached to the machine.
uint32_t RunId();

// Marks the screen as changed in bands first to last (none when first > last).
inline void BumpBands(int first, int last) {
  State& s = Get();
  const uint32_t g = s.generation.load(std::memory_order_relaxed) + 1;
  for (int b = first; b <= last; ++b) s.band_generation[b].store(g, std::memory_order_release);
  s.generation.store(g, std::memory_order_release);
}

// Marks the whole screen as changed.
inline void BumpGeneration() { BumpBands(0, kBands - 1); }

// Wakes a front end that waits for the generation to move. Cheap when nothing changed.
void WakeFrontEnd();

// Blocks until the generation differs from seen or timeout_ms passed (-1: no timeout).
// Returns the generation now.
uint32_t WaitForGeneration(uint32_t seen, int timeout_ms);

// Builds the memory image's initial contents (vector table, BIOS work area, memory switches)
// from the profile. Hooks of the device and DOS layers add their parts.
void InitialiseImage(State& s);

}  // namespace machine
