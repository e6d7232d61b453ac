// The dust bag: the directory of [FOLDER] DUST_DIRECTRY, whose entries are files moved out of
// the way together with the path they came from, the moves in and out of it, and the bag's
// window on the desktop with its emptying animation and "DUST.SWP".
//
// An entry is a 129-byte header (the former path, its zero, zero fill) and then the file's
// data, with the file's DOS date and time. Its name is the stem "%08lx" of the DOS date and
// time words (date * 65536 + time) as the file's move begins and an extension ".%03d", the
// move operation's counter.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/message_bus.h"
#include "core/path_helpers.h"

inline constexpr uint16_t kDustHeaderSize = 129;
inline constexpr uint16_t DUST_EMPTY = 0x7001;  // private: start the emptying animation
inline constexpr char kDustStateName[] = "DUST.SWP";

// The dust directory of [FOLDER] DUST_DIRECTRY with its final '\': 0, or -1 (out empty) when
// the value is empty, missing, relative or a root.
int32_t GetDustDir(char* out, size_t out_size);

// The stem of an entry made now.
uint32_t DustStemNow();

// The record of LateCall::kMakeDustEntryName: zero at the start of a move operation and kept
// across its files, so that the counter runs over the whole operation.
struct DustEntryName {
  uint16_t counter;      // the next extension to try
  uint32_t stem_step;    // added to the moment's stem once the operation has passed .999
  char path[kPathSize];  // out: the dust directory, the stem, '.' and the extension
};
// Takes the stem anew and the first extension from the counter on whose name nothing in the
// dust directory holds (past 999 the next stem from 000), and moves the counter past it: 0,
// or -1 (path empty) when there is no dust directory or no free name.
int32_t MakeDustEntryName(DustEntryName* name);

// The record of LateCall::kCopyFileToDust (to the entry, from the file) and
// LateCall::kCopyFileFromDust (to the former path, from the entry).
struct DustCopy {
  const char* to;
  const char* from;
};
// Makes the entry from the file, which stays: 0, or -1 after a message box ("Error" /
// "Cannot Open File", "Cannot Read File", "Cannot Write File"), with no entry left. An entry
// of that name that exists already is never replaced.
int32_t CopyFileToDust(const char* entry, const char* path);
// Writes the entry's data back to path with the entry's time; the entry stays. path and the
// entry's header must be absolute paths (a letter, ":\", at most 128 bytes, no control bytes,
// no wildcards), else "Cannot Open File". 0, or -1 after a message box; an old file at path
// is replaced only by a whole copy.
int32_t CopyFileFromDust(const char* path, const char* entry);
// A move into the bag as every mover makes it: a free name, the entry, then the file deleted.
// A file that cannot be deleted stays and its new entry goes, so that the bag never holds a
// copy of a file still in its place. 0, or -1 (the operation ends there).
int32_t MoveFileToDust(DustEntryName* name, const char* path);

// The late calls' procedures, their arguments the records above.
int32_t MakeDustEntryNameCall(LParam name);
int32_t CopyFileToDustCall(LParam copy);
int32_t CopyFileFromDustCall(LParam copy);

// The entries of the dust directory whose name does not begin with '.', directories
// included, into the bag's count: 0, or -1 when the directory cannot be searched.
int32_t CountDustEntries();
int16_t GetDustEntryCount();
// After a move in or out: the bag counts again and repaints its picture.
void RecountDustBag();
// Posts DUST_EMPTY to the bag.
void EmptyDustBag();
// The folder command DUST: every file of the window's directory that pattern matches (not
// its directories) moves into the bag, the first failure ending the walk; then the window is
// read again and the bag counts anew. A folder on the dust directory itself moves nothing.
// Answers 0.
int32_t RunDustCommand(WindowHandle window, const char* pattern);

int32_t DustBagProc(MessageFrame frame);
// The bag's state as a program starts (tests).
void ResetDustBag();
