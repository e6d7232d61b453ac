// Copying and deleting files and trees for the folder windows: one shared copy buffer, a
// file copy that never loses the file it replaces, and the recursive copy and delete.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/memory_manager.h"
#include "platform/dos.h"

// The copy buffer between AllocCopyBuffer and FreeCopyBuffer: a locked movable block of
// 16,384, 8,192 or 4,096 bytes, or the fixed 3,072-byte buffer (handle -1).
struct CopyBuffer {
  uint8_t* data;
  uint16_t size;
  MemHandle handle;
};
inline constexpr uint16_t kFixedCopyBufferSize = 3072;

void AllocCopyBuffer();
void FreeCopyBuffer();
// The buffer taken; data is null while none is.
const CopyBuffer& GetCopyBuffer();

// The file calls of a copy and of a whole-file write, so that a test can make any of them fail.
struct CopyFileCalls {
  dos::Error (*open)(std::string_view path, uint8_t mode, uint16_t* handle);
  dos::Error (*create)(std::string_view path, uint8_t attributes, uint16_t* handle);
  dos::Error (*read)(uint16_t handle, void* buf, uint16_t count, uint16_t* done);
  dos::Error (*write)(uint16_t handle, const void* buf, uint16_t count, uint16_t* done);
  dos::Error (*rename)(std::string_view from, std::string_view to) = dos::Rename;
};
inline constexpr CopyFileCalls kDosCopyCalls{dos::Open, dos::Create, dos::Read, dos::Write};
void SetCopyFileCalls(const CopyFileCalls& calls);

// The texts of the copy's message boxes (caption "Error").
inline constexpr const char* kCopyErrorCaption = "Error";
inline constexpr const char* kCannotOpenFile = "Cannot Open File";
inline constexpr const char* kCannotReadFile = "Cannot Read File";
inline constexpr const char* kCannotWriteFile = "Cannot Write File";
inline constexpr const char* kCannotCopyOntoItself = "Cannot Copy File Onto Itself";
inline constexpr const char* kCannotCopyIntoItself = "Cannot Copy Directory Into Itself";

// Copies from to to with from's DOS date and time: 0, or -1 after a message box. The data
// goes into a fresh file beside to, which replaces an old to only once it is whole; on any
// failure the old to stays as it was and the fresh file is gone. A target that is the
// source itself, or read-only, is refused before anything is opened. Takes the copy buffer
// itself when the caller holds none.
int32_t CopyFileKeepTime(std::string_view to, std::string_view from);

// Writes size bytes as the whole file path, never losing the file it replaces: they go into a
// fresh file beside it, which takes path's name once it is whole (the old file moved aside
// meanwhile and deleted last). 0, or -1 with an old file as it was and no fresh file left.
// Silent: the caller says what failed.
int32_t ReplaceFileWhole(std::string_view path, const void* data, uint16_t size);

// What a copy puts before the data and leaves out of the source: the dust entries' header.
struct CopyFraming {
  const uint8_t* header = nullptr;  // written ahead of the data
  uint16_t header_size = 0;
  uint16_t skip = 0;  // the source's first bytes, not copied; a shorter source cannot be read
};
// CopyFileKeepTime with a framing.
int32_t CopyFileFramed(std::string_view to, std::string_view from, const CopyFraming& framing);

// Copies every entry that source matches; with recursive 1 directories too, each into a
// directory of its name below target's directory. A target with a name part receives every
// matching file. 0, or -1 from the first copy that failed (what was copied before stays).
int32_t CopyTree(std::string_view target, std::string_view source, int recursive);

// One item as the copy box copies it, with the copy buffer taken around it: a file to to (or
// into it when to ends with '\'); a directory made as to, with its whole tree copied into it.
// A target that is the directory itself or lies inside its tree is refused before anything is
// made. 0, or -1 after a message box.
int32_t CopyItem(std::string_view to, std::string_view from, bool directory);

// Deletes every entry that path matches, with recursive 1 directories with their trees.
// Entries that cannot go (read-only files, and the directories that hold them) stay; 0.
int32_t DeleteTree(std::string_view path, int recursive);
