// The machine clock: real time (the window front end) or virtual time (headless runs and
// tests), shared by every process of one machine.
#pragma once
#include <cstdint>

// The C library owns the global name clock(), so the namespace lives in pc98 and is brought
// in by a using-directive: clock::Wait still finds it, since names before :: skip functions.
namespace pc98::clock {

// Machine time in microseconds since 1970-01-01 00:00 local time (no time zone).
int64_t NowUs();
// Waits us microseconds of machine time; interrupt work that comes due meanwhile runs. In
// virtual time the clock stops at the driver's horizon until the driver moves it.
void Wait(int64_t us);
// Chooses virtual time starting at start_us (also the horizon's start), or real time.
void UseVirtualTime(int64_t start_us);
void UseRealTime();
bool IsVirtual();
// Moves the DOS clock setting so that NowUs() answers now_us (never touches the host).
void SetNow(int64_t now_us);

}  // namespace pc98::clock

using namespace pc98;  // NOLINT: see above
