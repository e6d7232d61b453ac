// DOS (INT 21h) of the simulated PC-98, over host directories. Each function answers what
// DOS answers: an error code (0 when the carry flag would be clear) and its outputs. Every
// call sets the extended error that GetExtendedError (59h) reports. Paths are Shift-JIS.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/ivt.h"

namespace machine {
struct State;
}

namespace dos {

// Error codes, as AX holds them after a failed call and 59h reports them.
enum Error : uint16_t {
  kOk = 0,
  kInvalidFunction = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kArenaTrashed = 7,
  kNotEnoughMemory = 8,
  kInvalidBlock = 9,
  kInvalidFormat = 11,
  kInvalidAccess = 12,
  kInvalidData = 13,
  kInvalidDrive = 15,
  kRemoveCurrentDir = 16,
  kNotSameDevice = 17,
  kNoMoreFiles = 18,
  kFailOnCriticalError = 83,
};

// File attributes.
inline constexpr uint8_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kVolume = 0x08,
                         kDirectory = 0x10, kArchive = 0x20;

// The standard handles every program starts with.
inline constexpr uint16_t kStdIn = 0, kStdOut = 1, kStdErr = 2;
inline constexpr int kMaxHandles = 20;

// Open modes of 3Dh (access in bits 0-2; the sharing bits are accepted and not modelled).
inline constexpr uint8_t kOpenRead = 0, kOpenWrite = 1, kOpenReadWrite = 2;

// Origins of 42h.
inline constexpr uint8_t kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2;

// The find-first data area that 4Eh and 4Fh fill at the transfer address; its first 21
// bytes carry the search on.
inline constexpr size_t kFindAttr = 0x15;
inline constexpr size_t kFindTime = 0x16;
inline constexpr size_t kFindDate = 0x18;
inline constexpr size_t kFindSize = 0x1A;
inline constexpr size_t kFindName = 0x1E;     // 13 bytes, zero-terminated
inline constexpr size_t kFindDataSize = 43;

// File control blocks: a normal FCB, and the extended FCB's header before one.
inline constexpr size_t kFcbDrive = 0x00, kFcbName = 0x01, kFcbExt = 0x09;
inline constexpr size_t kFcbNewName = 0x11;   // rename (17h): the new name's 11 bytes
inline constexpr size_t kFcbSize = 37;
inline constexpr size_t kXfcbFlag = 0x00, kXfcbAttr = 0x06, kXfcbFcb = 0x07;
inline constexpr size_t kXfcbSize = kXfcbFcb + kFcbSize;
// A directory entry as FCB finds (11h) hand it out after the drive byte.
inline constexpr size_t kDirEntryAttr = 0x0B, kDirEntryTime = 0x16, kDirEntryDate = 0x18,
                        kDirEntrySize = 0x1C, kDirEntryBytes = 32;

// The list of lists (52h): offsets from the address it answers.
inline constexpr uint16_t kLolFirstMcb = 0xFFFE;  // -2: segment of the first memory block
inline constexpr uint16_t kLolMaxSector = 0x10;
inline constexpr uint16_t kLolBuffers = 0x12;     // DOS 3/4: first disk buffer; 5+: buffer info
inline constexpr uint16_t kLolBlockDevices = 0x20;
inline constexpr uint16_t kLolLastDrive = 0x21;
inline constexpr uint16_t kLolNulHeader = 0x22;
// A device header: next (far), attribute, strategy, interrupt, name or unit count.
inline constexpr uint16_t kDevNext = 0x00, kDevAttribute = 0x04, kDevName = 0x0A, kDevHeaderSize = 18;

// The PC-98 DOS system area: DA/UA bytes of drives A: to P:, and the far pointer to the
// 26 two-byte entries (second byte the DA/UA) that serve LASTDRIVE above 16.
inline constexpr uint16_t kDosAreaSeg = 0x0060;
inline constexpr uint16_t kDaUaTable16 = 0x006C;
inline constexpr uint16_t kDaUaTable26Ptr = 0x2820;

// --- The program's own DOS state -------------------------------------------------------------

// A program run begins: fresh handles 0-4 on the console, the transfer address in the PSP,
// the memory arena less the program's load size, a copy of the master environment, and
// vectors 22h-24h kept to be put back at the end. Each program calls it once it has attached
// to its machine; the memory and environment calls take the program's start themselves when
// it was not called.
void StartProgram();

// INT 21h 4Ch: ends the program with return code code (vectors 22h-24h put back).
[[noreturn]] void Exit(uint8_t code);

// INT 21h 4Bh 00h: runs the program at path (a .COM or .EXE file in the DOS tree, or the
// command interpreter) with the command tail and waits for it. A program that ends by a
// machine reset ends this one too.
Error Exec(std::string_view path, std::string_view tail);
// INT 21h 4Dh: AL the return code of the last program that Exec ran, AH how it ended
// (0 normally, 1 aborted, 2 by a critical-error abort).
uint16_t ReturnCode();

// INT 21h 59h: the extended error of the last call.
struct ExtendedError {
  uint16_t code;
  uint8_t error_class, action, locus;
};
ExtendedError GetExtendedError();

// --- Files and handles -----------------------------------------------------------------------

Error Create(std::string_view path, uint8_t attributes, uint16_t* handle);  // INT 21h 3Ch
Error Open(std::string_view path, uint8_t mode, uint16_t* handle);           // INT 21h 3Dh
Error Close(uint16_t handle);                                                // INT 21h 3Eh
Error Read(uint16_t handle, void* buf, uint16_t count, uint16_t* done);     // INT 21h 3Fh
// INT 21h 40h; a count of 0 cuts the file at the file pointer.
Error Write(uint16_t handle, const void* buf, uint16_t count, uint16_t* done);
Error Delete(std::string_view path);                                         // INT 21h 41h
Error Seek(uint16_t handle, uint8_t origin, int32_t offset, uint32_t* position);  // INT 21h 42h
Error GetAttributes(std::string_view path, uint8_t* attributes);             // INT 21h 4300h
Error SetAttributes(std::string_view path, uint8_t attributes);              // INT 21h 4301h
Error Rename(std::string_view from, std::string_view to);                    // INT 21h 56h
Error GetFileTime(uint16_t handle, uint16_t* time, uint16_t* date);          // INT 21h 5700h
Error SetFileTime(uint16_t handle, uint16_t time, uint16_t date);            // INT 21h 5701h
// INT 21h 60h: the canonical form of path, "X:\DIR\NAME" in upper case with "." and ".."
// resolved and a relative path taken from its drive's current directory; the directories
// must exist, the name need not. A drive whose host directory lies inside another's (or is
// the same) is given as the path on the drive of the shortest containing host directory,
// the first letter among equal ones, as a substituted drive is.
Error TrueName(std::string_view path, char (&out)[128]);

// --- Directories and drives ------------------------------------------------------------------

Error MakeDir(std::string_view path);                                        // INT 21h 39h
Error RemoveDir(std::string_view path);                                      // INT 21h 3Ah
Error ChangeDir(std::string_view path);                                      // INT 21h 3Bh
// INT 21h 47h: drive 0 = current, 1 = A:; out receives at most 64 bytes with the zero.
Error GetCurrentDir(uint8_t drive, char (&out)[64]);
uint8_t SelectDrive(uint8_t drive);  // INT 21h 0Eh: drive 0 = A:; answers the drive count
uint8_t GetCurrentDrive();           // INT 21h 19h: 0 = A:

// INT 21h 36h, drive 0 = current, 1 = A:. sectors_per_cluster is FFFFh for a drive DOS
// cannot answer for; the total is kept below 65,536 clusters by raising sectors per cluster.
struct FreeSpace {
  uint16_t sectors_per_cluster;  // AX
  uint16_t free_clusters;        // BX
  uint16_t bytes_per_sector;     // CX
  uint16_t total_clusters;       // DX
};
FreeSpace GetFreeSpace(uint8_t drive);

// INT 21h 440Dh CX=0860h: get device parameters of drive (0 = current, 1 = A:) into the
// parameter block: special functions, device type, attributes, cylinders, media type, BPB.
inline constexpr size_t kDevParamType = 1, kDevParamAttributes = 2, kDevParamCylinders = 4,
                        kDevParamMedia = 6, kDevParamBpb = 7, kDevParamSize = 32;
Error GenericIoctl(uint8_t drive, uint16_t cx, uint8_t (&params)[kDevParamSize]);

// --- Finds and file control blocks -----------------------------------------------------------

void SetDta(uint8_t* area, size_t size);               // INT 21h 1Ah
Error FindFirst(std::string_view pattern, uint8_t attributes);  // INT 21h 4Eh
Error FindNext();                                      // INT 21h 4Fh
// INT 21h 29h: parses a file name from text into a normal FCB; answers AL (0, 1 with
// wildcards, FFh for an invalid drive) and how many bytes of text it took.
uint8_t ParseFileName(std::string_view text, uint8_t options, uint8_t (&fcb)[kFcbSize], size_t* used);
// INT 21h 11h: FCB find first in the current directory of the FCB's drive; fcb is a normal
// FCB or, with FFh first, an extended one, size bytes long. The entry found goes to the
// transfer address, in the same form. Answers AL: 0 or FFh.
uint8_t FcbFindFirst(const uint8_t* fcb, size_t size);
// INT 21h 17h: FCB rename of every match of the old name to the new name ('?' keeps the
// old character). Answers AL: 0 or FFh.
uint8_t FcbRename(const uint8_t* fcb, size_t size);

// --- Memory ----------------------------------------------------------------------------------

Error Allocate(uint16_t paragraphs, uint16_t* segment, uint16_t* largest);       // INT 21h 48h
Error Free(uint16_t segment);                                                     // INT 21h 49h
Error Resize(uint16_t segment, uint16_t paragraphs, uint16_t* largest);          // INT 21h 4Ah

// --- System ----------------------------------------------------------------------------------

struct Version {
  uint8_t major, minor, oem;
};
Version GetVersion();              // INT 21h 30h
uint8_t GetProductCode();          // INT DCh CL=12h
ivt::FarPtr GetListOfLists();      // INT 21h 52h

struct Date {
  uint16_t year;
  uint8_t month, day, weekday;  // weekday 0 = Sunday
};
struct Time {
  uint8_t hour, minute, second, hundredths;
};
Date GetDate();                                               // INT 21h 2Ah
uint8_t SetDate(uint16_t year, uint8_t month, uint8_t day);   // INT 21h 2Bh: 0, or FFh refused
Time GetTime();                                               // INT 21h 2Ch
uint8_t SetTime(uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths);  // INT 21h 2Dh

void SetVector(uint8_t vec, ivt::FarPtr p);   // INT 21h 25h
ivt::FarPtr GetVector(uint8_t vec);           // INT 21h 35h

// The master environment, which each program copies at its start.
bool SetMasterVariable(std::string_view name, std::string_view value);  // empty value removes
// The program's copy: the value of name, or null.
const char* GetVariable(std::string_view name);

// DOS time and date words of machine time (microseconds since 1970 local), and back.
void ToDosTime(int64_t us, uint16_t* time, uint16_t* date);
int64_t FromDosTime(uint16_t time, uint16_t date);

// Writes the DOS parts of a new machine's memory image and resident state from its profile.
void InitialiseImage(machine::State& s);

}  // namespace dos
