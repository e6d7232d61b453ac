/*
 * Runs buffered streams over DOS handles through a fixed table, g_streams, where a stream's number
 * is its slot index plus one. Reads go through NextByte, which refills the slot's buffer and
 * translates text mode; writes go through PutBytes, and nothing written stays buffered between
 * calls. Reading ahead leaves the handle beyond the stream's own position, so writing, seeking and
 * telling all account for the unread bytes. The low-level open works outside this table, and the
 * time functions convert between seconds and calendar fields by counting days.
 */
#include "platform/crt.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/dos_internal.h"

namespace crt {
namespace {

constexpr uint8_t kCtrlZ = 0x1A;
// Also the size at which PutBytes flushes translated text.
constexpr size_t kBufferSize = 512;

struct StreamState {
  bool used = false;
  uint16_t handle = 0;
  bool readable = false, writable = false, append = false, text = true;
  // Set by end of file, a failed read or, in text mode, Ctrl-Z; reading then stops until Seek
  // clears it.
  bool eof = false;
  // Bytes read ahead from the handle: buffer[pos, len) are not delivered yet.
  uint8_t buffer[kBufferSize];
  // pos never exceeds len, and the handle stands len - pos bytes beyond the stream's position.
  size_t pos = 0, len = 0;
};

// Slots 0 to 2 take DOS handles 0 to 2. They keep the default text mode, so LF goes out as CR LF.
std::array<StreamState, kMaxStreams> StandardStreams() {
  std::array<StreamState, kMaxStreams> t{};
  for (int i = 0; i < 3; ++i) {
    t[i].used = true;
    t[i].handle = static_cast<uint16_t>(i);
    t[i].readable = i == 0;
    t[i].writable = i != 0;
  }
  return t;
}

std::array<StreamState, kMaxStreams> g_streams = StandardStreams();

// Answers null for the null stream, a number out of range and a closed slot alike.
StreamState* Get(Stream s) {
  const int n = static_cast<int>(s);
  if (n < 1 || n > kMaxStreams || !g_streams[n - 1].used) return nullptr;
  return &g_streams[n - 1];
}

// Answers false on end of file as well as on a DOS error; a kept byte stays in the buffer either
// way.
bool Refill(StreamState& st) {
  // A lone byte left over (a CR waiting for its LF) moves to the front.
  const size_t keep = st.len - st.pos;
  std::memmove(st.buffer, st.buffer + st.pos, keep);
  st.pos = 0;
  st.len = keep;
  uint16_t got = 0;
  if (dos::Read(st.handle, st.buffer + keep, static_cast<uint16_t>(kBufferSize - keep), &got) != dos::kOk) return false;
  st.len += got;
  return got > 0;
}

// The next byte as the stream delivers it, or kEof.
int NextByte(StreamState& st) {
  if (st.eof) return kEof;
  if (st.pos == st.len && !Refill(st)) {
    st.eof = true;
    return kEof;
  }
  uint8_t b = st.buffer[st.pos];
  if (st.text) {
    // pos stays on the Ctrl-Z, so Tell answers its offset.
    if (b == kCtrlZ) {
      st.eof = true;
      return kEof;
    }
    if (b == '\r') {
      // Whether this CR belongs to a CR LF depends on a byte not read yet. Refill moves the CR to
      // index 0 and updates pos, so the next test still looks just behind it; if nothing follows,
      // the CR is delivered as it is.
      if (st.pos + 1 == st.len) Refill(st);
      if (st.pos + 1 < st.len && st.buffer[st.pos + 1] == '\n') {
        ++st.pos;
        b = '\n';
      }
    }
  }
  ++st.pos;
  return b;
}

// Gives back what was read ahead, so that the handle's position is the stream's again.
bool DropReadAhead(StreamState& st) {
  if (st.pos == st.len) {
    st.pos = st.len = 0;
    return true;
  }
  uint32_t at = 0;
  // With 512 bytes read and 100 delivered, this steps back 412.
  const int32_t back = -static_cast<int32_t>(st.len - st.pos);
  st.pos = st.len = 0;
  return dos::Seek(st.handle, dos::kSeekCur, back, &at) == dos::kOk;
}

bool PutRaw(StreamState& st, const char* data, size_t n) {
  while (n > 0) {
    // A DOS write takes a 16-bit count, so 100000 bytes go as three chunks of 32768 and one of
    // 1696. A zero n makes no call, which matters because a zero-length DOS write truncates the
    // file.
    const uint16_t chunk = static_cast<uint16_t>(std::min<size_t>(n, 0x8000));
    uint16_t done = 0;
    // DOS reports a full disk as a short count without an error, so both are tested.
    if (dos::Write(st.handle, data, chunk, &done) != dos::kOk || done != chunk) return false;
    data += chunk;
    n -= chunk;
  }
  return true;
}

// Writes n bytes; answers how many of them reached the file.
size_t PutBytes(StreamState& st, const char* data, size_t n) {
  // The relative step back must precede the append seek; the other way round, it would move the
  // handle away from the end.
  if (!st.writable || !DropReadAhead(st)) return 0;
  uint32_t at = 0;
  if (st.append && dos::Seek(st.handle, dos::kSeekEnd, 0, &at) != dos::kOk) return 0;
  if (!st.text) return PutRaw(st, data, n) ? n : 0;
  std::string out;
  size_t done = 0;
  for (; done < n; ++done) {
    if (data[done] == '\n') out += '\r';
    out += data[done];
    if (out.size() >= kBufferSize) {
      if (!PutRaw(st, out.data(), out.size())) return done;
      out.clear();
    }
  }
  return PutRaw(st, out.data(), out.size()) ? n : 0;
}

int VFormat(Stream s, const char* format, va_list args) {
  va_list again;
  // The measuring pass uses up args, so the formatting pass needs its own copy.
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  if (n < 0) {
    va_end(again);
    return -1;
  }
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  text.resize(static_cast<size_t>(n));
  // The result counts characters before LF becomes CR LF.
  return Write(text.data(), 1, text.size(), s) == text.size() ? n : -1;
}

}  // namespace

Stream Open(std::string_view path, std::string_view mode) {
  if (mode.empty()) return Stream::kNone;
  int slot = -1;
  for (int i = 0; i < kMaxStreams && slot < 0; ++i)
    if (!g_streams[i].used) slot = i;
  // Checked before DOS is called, so a full table neither opens nor empties a file.
  if (slot < 0) return Stream::kNone;
  const bool plus = mode.find('+') != std::string_view::npos;
  const bool binary = mode.find('b') != std::string_view::npos;
  uint16_t h = 0;
  dos::Error e;
  switch (mode[0]) {
    case 'r': e = dos::Open(path, plus ? dos::kOpenReadWrite : dos::kOpenRead, &h); break;
    case 'w': e = dos::Create(path, 0, &h); break;
    case 'a':
      e = dos::Open(path, plus ? dos::kOpenReadWrite : dos::kOpenWrite, &h);
      // Create empties an existing file, so it is tried only when the file is missing.
      if (e == dos::kFileNotFound) e = dos::Create(path, 0, &h);
      break;
    default: return Stream::kNone;
  }
  if (e != dos::kOk) return Stream::kNone;
  StreamState& st = g_streams[slot];
  st = StreamState{};
  st.used = true;
  st.handle = h;
  st.readable = mode[0] == 'r' || plus;
  st.writable = mode[0] != 'r' || plus;
  st.append = mode[0] == 'a';
  st.text = !binary;
  return static_cast<Stream>(slot + 1);
}

int Close(Stream s) {
  StreamState* st = Get(s);
  if (!st) return kEof;
  // The slot is freed even if DOS reports a failure.
  const bool ok = dos::Close(st->handle) == dos::kOk;
  *st = StreamState{};
  return ok ? 0 : kEof;
}

size_t Read(void* buf, size_t size, size_t count, Stream s) {
  StreamState* st = Get(s);
  if (!st || !st->readable || size == 0) return 0;
  uint8_t* out = static_cast<uint8_t*>(buf);
  const size_t want = size * count;
  size_t got = 0;
  while (got < want) {
    const int c = NextByte(*st);
    if (c == kEof) break;
    out[got++] = static_cast<uint8_t>(c);
  }
  // A partial last item is stored and consumed but not counted: 10 bytes with size 4 answer 2.
  return got / size;
}

size_t Write(const void* buf, size_t size, size_t count, Stream s) {
  StreamState* st = Get(s);
  if (!st || size == 0) return 0;
  return PutBytes(*st, static_cast<const char*>(buf), size * count) / size;
}

char* Gets(char* buf, int n, Stream s) {
  StreamState* st = Get(s);
  if (!st || !st->readable || n < 1) return nullptr;
  int i = 0;
  // One place is kept for the terminator: n = 5 on "abcdef" stores "abcd", and the rest waits for
  // the next call.
  while (i < n - 1) {
    const int c = NextByte(*st);
    if (c == kEof) break;
    buf[i++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buf[i] = 0;
  return i > 0 ? buf : nullptr;
}

int Puts(const char* text, Stream s) {
  const size_t n = std::strlen(text);
  return Write(text, 1, n, s) == n ? 0 : kEof;
}

int Getc(Stream s) {
  StreamState* st = Get(s);
  return st && st->readable ? NextByte(*st) : kEof;
}

int Seek(Stream s, long offset, int origin) {
  StreamState* st = Get(s);
  if (!st || origin < kSeekSet || origin > kSeekEnd) return -1;
  // The caller counts from the stream's position, DOS from the handle's. With 412 bytes unread, an
  // offset of 10 becomes -402.
  if (origin == kSeekCur) offset -= static_cast<long>(st->len - st->pos);
  st->pos = st->len = 0;
  st->eof = false;
  uint32_t at = 0;
  return dos::Seek(st->handle, static_cast<uint8_t>(origin), static_cast<int32_t>(offset), &at) == dos::kOk ? 0 : -1;
}

long Tell(Stream s) {
  StreamState* st = Get(s);
  if (!st) return -1;
  uint32_t at = 0;
  if (dos::Seek(st->handle, dos::kSeekCur, 0, &at) != dos::kOk) return -1;
  return static_cast<long>(at) - static_cast<long>(st->len - st->pos);
}

bool Eof(Stream s) {
  StreamState* st = Get(s);
  return st && st->eof;
}

int Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = VFormat(kStdOut, format, args);
  va_end(args);
  return n;
}

int Fprintf(Stream s, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = VFormat(s, format, args);
  va_end(args);
  return n;
}

int OpenHandle(std::string_view path, int flags, int permission) {
  const uint8_t access = static_cast<uint8_t>(flags & 3);
  uint16_t h = 0;
  dos::Error e = dos::Open(path, access, &h);
  // A successful open proves that the file exists, which an exclusive create must refuse.
  if (e == dos::kOk && (flags & kOCreat) && (flags & kOExcl)) {
    dos::Close(h);
    return -1;
  }
  if (e == dos::kOk && (flags & kOTrunc)) {
    uint16_t done = 0;
    // A zero-length DOS write cuts the file at the handle's position, which is 0 just after
    // opening.
    if (dos::Write(h, nullptr, 0, &done) != dos::kOk) {
      dos::Close(h);
      return -1;
    }
  }
  if (e == dos::kFileNotFound && (flags & kOCreat))
    e = dos::Create(path, (permission & kSIWrite) ? 0 : dos::kReadOnly, &h);
  return e == dos::kOk ? h : -1;
}

int64_t Time(int64_t* out) {
  const int64_t t = clock::NowUs() / 1000000;
  if (out) *out = t;
  return t;
}

bool LocalTime(int64_t t, std::tm* out) {
  int64_t days = t / 86400, rest = t % 86400;
  // Division truncates toward zero, so times before 1970 need a borrow: t = -1 gives day -1 and
  // second 86399, which is 23:59:59 on 31 December 1969.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  int y, m, d;
  dos::internal::CivilFromDays(days, &y, &m, &d);
  if (y < 1900 || y > 9999) return false;
  *out = std::tm{};
  out->tm_year = y - 1900;
  out->tm_mon = m - 1;
  out->tm_mday = d;
  out->tm_hour = static_cast<int>(rest / 3600);
  out->tm_min = static_cast<int>(rest / 60 % 60);
  out->tm_sec = static_cast<int>(rest % 60);
  // Day 0 was a Thursday, weekday 4. The added 7 keeps earlier days in range: day -5 gives -1,
  // then 6, Saturday.
  out->tm_wday = static_cast<int>(((days + 4) % 7 + 7) % 7);
  out->tm_yday = static_cast<int>(days - dos::internal::DaysFromCivil(y, 1, 1));
  return true;
}

int64_t MakeTime(std::tm* t) {
  int64_t year = t->tm_year + 1900 + t->tm_mon / 12;
  int month = t->tm_mon % 12;
  // Month -1 leaves quotient 0 and remainder -1, so it becomes month 11 of the year before.
  if (month < 0) {
    month += 12;
    --year;
  }
  // The day is added as a plain count, so day 0 is the last day of the previous month and day 32
  // runs into the next.
  const int64_t days = dos::internal::DaysFromCivil(static_cast<int>(year), month + 1, 1) + t->tm_mday - 1;
  const int64_t seconds = days * 86400 + int64_t{t->tm_hour} * 3600 + int64_t{t->tm_min} * 60 + t->tm_sec;
  // Writes the normalised fields back; outside LocalTime's range *t stays as it was.
  if (!LocalTime(seconds, t)) return -1;
  return seconds;
}

int GetFileStatus(Stream s, FileStatus* out) {
  StreamState* st = Get(s);
  if (!st) return -1;
  uint16_t time = 0, date = 0;
  uint32_t here = 0, end = 0;
  if (dos::GetFileTime(st->handle, &time, &date) != dos::kOk) return -1;
  // The end offset is the size. Going back to here keeps the stream's read-ahead valid.
  if (dos::Seek(st->handle, dos::kSeekCur, 0, &here) != dos::kOk ||
      dos::Seek(st->handle, dos::kSeekEnd, 0, &end) != dos::kOk ||
      dos::Seek(st->handle, dos::kSeekSet, static_cast<int32_t>(here), &here) != dos::kOk)
    return -1;
  out->size = end;
  out->mtime = dos::FromDosTime(time, date) / 1000000;
  return 0;
}

const char* Getenv(std::string_view name) { return dos::GetVariable(name); }

}  // namespace crt
