// The C run-time calls that the system makes, over DOS: streams in text and binary mode
// (text mode turns CR LF into LF, LF into CR LF, and stops at Ctrl-Z), the low-level open,
// formatted output to standard output (DOS handle 1, the console), time and the calendar on
// the machine clock without any time zone, the file-status call, and the environment.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string_view>

namespace crt {

// A stream is a number in the program's own stream table; kNone is the null stream.
enum class Stream : int16_t { kNone = 0 };
inline constexpr Stream kStdIn{1}, kStdOut{2}, kStdErr{3};
inline constexpr int kMaxStreams = 20;
inline constexpr int kEof = -1;
inline constexpr int kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2;

// fopen: mode "r", "w", "a", "r+", "w+" or "a+", with "t" (the default) or "b".
Stream Open(std::string_view path, std::string_view mode);
int Close(Stream s);                                                   // fclose: 0 or kEof
size_t Read(void* buf, size_t size, size_t count, Stream s);           // fread
size_t Write(const void* buf, size_t size, size_t count, Stream s);    // fwrite
char* Gets(char* buf, int n, Stream s);                                // fgets
int Puts(const char* text, Stream s);                                  // fputs: kEof on failure
int Getc(Stream s);                                                    // fgetc
int Seek(Stream s, long offset, int origin);                           // fseek: 0 or -1
long Tell(Stream s);                                                   // ftell: the byte offset
bool Eof(Stream s);                                                    // feof
int Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int Fprintf(Stream s, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The low-level open: a DOS handle, or -1.
inline constexpr int kORdOnly = 0x0000, kOWrOnly = 0x0001, kORdWr = 0x0002;
inline constexpr int kOCreat = 0x0100, kOTrunc = 0x0200, kOExcl = 0x0400;
inline constexpr int kOText = 0x4000, kOBinary = 0x8000;
inline constexpr int kSIWrite = 0x0080, kSIRead = 0x0100;
int OpenHandle(std::string_view path, int flags, int permission);

// time: machine seconds since 1970-01-01 00:00 local.
int64_t Time(int64_t* out);
// localtime over machine seconds; false outside the calendar's range.
bool LocalTime(int64_t t, std::tm* out);
// mktime: normalises *t, fills its weekday and day of the year, and answers its seconds.
int64_t MakeTime(std::tm* t);

// fstat on a stream: its size and its modification time (machine seconds, from the DOS
// file time).
struct FileStatus {
  uint32_t size;
  int64_t mtime;
};
int GetFileStatus(Stream s, FileStatus* out);

// system: runs line in the command interpreter ("COMSPEC /c line") and waits; answers its
// exit code, or -1 when the interpreter cannot be started. Drive and directory changes of
// the line are DOS-wide, so they outlast it.
int System(std::string_view line);

// getenv over the program's copy of the environment.
const char* Getenv(std::string_view name);

}  // namespace crt
