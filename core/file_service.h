// The file service (SVC_FILE): the work and shell directories read from NAVORA.INI at its
// creation, the drive table built from the DOS drive assignment and a probe, files opened
// through it, the directory it last changed to, and the DOS calls behind the folder windows.
// Each FILE_ message carries a FileRequest that the sender owns; one client call wraps each.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/message_bus.h"
#include "core/path_helpers.h"
#include "platform/crt.h"
#include "platform/sjis.h"

inline constexpr int16_t SVC_FILE = 5;

inline constexpr uint16_t FILE_OPEN = 0x3001;          // path; wparam open flags -> id
inline constexpr uint16_t FILE_CLOSE = 0x3002;         // wparam id
inline constexpr uint16_t FILE_GET_STREAM = 0x3003;    // wparam id -> stream
inline constexpr uint16_t FILE_MAKE_DIR = 0x3004;      // path
inline constexpr uint16_t FILE_REMOVE = 0x3005;        // path, kind
inline constexpr uint16_t FILE_RENAME = 0x3006;        // path, new name, kind = flags
inline constexpr uint16_t FILE_CHANGE_DIR = 0x3007;    // path; wparam flags
inline constexpr uint16_t FILE_CHANGE_DRIVE = 0x3008;  // path[0] the letter; wparam flags
inline constexpr uint16_t FILE_DIR_CHANGED = 0x3009;   // notifications the service sends itself
inline constexpr uint16_t FILE_TREE_CHANGED = 0x300A;
inline constexpr uint16_t FILE_GET_WORK_PATH = 0x300B;
inline constexpr uint16_t FILE_GET_SHELL_PATH = 0x300C;
inline constexpr uint16_t FILE_GET_CURRENT_DIR = 0x300D;
inline constexpr uint16_t FILE_FIND = 0x300E;          // path = pattern; wparam 0 first, else next
inline constexpr uint16_t FILE_SET_ATTR = 0x300F;      // path, attribute
inline constexpr uint16_t FILE_DRIVE_INFO = 0x3010;    // path[0] the letter
inline constexpr uint16_t FILE_DRIVE_COUNTS = 0x3011;
inline constexpr uint16_t kFileMessage20 = 20;         // answered 0 with nothing done

// Open flags of FILE_OPEN.
inline constexpr uint16_t kFileText = 0x01, kFileBinary = 0x02, kFileWrite = 0x10, kFileRead = 0x20;
// kind of FILE_REMOVE: a file; any other value removes a directory.
inline constexpr int16_t kRemoveFile = 2;
// Answers of FILE_DRIVE_INFO besides 0 and -1, and of FsGetDriveInfo.
inline constexpr int32_t kDriveNoDisk = 2;
inline constexpr int32_t kDriveNoParameters = 3;

// Codes to ReportServiceError(SVC_FILE, ...).
inline constexpr uint16_t FILE_ERR_OPEN = 0x701;
inline constexpr uint16_t FILE_ERR_ALREADY_OPEN = 0x702;
inline constexpr uint16_t FILE_ERR_NO_ENTRY = 0x703;
inline constexpr uint16_t FILE_ERR_REMOVE_DIR = 0x704;
inline constexpr uint16_t FILE_ERR_DELETE = 0x705;
inline constexpr uint16_t FILE_ERR_RENAME = 0x706;
inline constexpr uint16_t FILE_ERR_MAKE_DIR = 0x707;
inline constexpr uint16_t FILE_ERR_CHANGE_DIR = 0x708;
inline constexpr uint16_t FILE_ERR_CHANGE_DRIVE = 0x709;
inline constexpr uint16_t FILE_ERR_SET_ATTR = 0x70B;
inline constexpr uint16_t FILE_ERR_SWAP_WRITE = 0x70E;
inline constexpr uint16_t FILE_ERR_SWAP_READ = 0x70F;

// Drive classes: the high nibble of a DA/UA byte, or one that only the probe found.
inline constexpr uint8_t kClassSasi = 0x80, kClassFloppy = 0x90, kClassScsi = 0xA0;
inline constexpr uint8_t kClassNoParameters = 0xE0;
inline constexpr uint8_t kClassProbed = 0xF0;        // within LASTDRIVE
inline constexpr uint8_t kClassBeyondLast = 0xFF;    // beyond it

inline constexpr int kDriveRows = 26;
inline constexpr size_t kFoundPathSize = 130;
inline constexpr size_t kDateTextSize = 21;

// What start-up prints when the service cannot be created.
inline constexpr const char* kFileServiceFailText = "<NAVORA.INI>ファイルが在りません。"_sj;

inline constexpr char kFileSwapName[] = "file.swp";
inline constexpr size_t kFileSwapSize = 502;

struct DriveEntry {
  char letter;
  char letter_again;
  uint8_t drive_class;
  uint8_t unit;
};

struct FileRequest {
  int16_t id;
  char path[kPathSize];
  char new_name[kPathSize];
  char found_path[kFoundPathSize];
  crt::Stream stream;
  int16_t kind;
  uint32_t size;
  uint32_t free_kb;
  uint32_t total_kb;
  uint8_t attribute;
  char date_text[kDateTextSize];
  uint32_t clusters;
  uint8_t sectors_per_cluster;
  uint16_t bytes_per_sector;
  uint8_t device_type;
  uint8_t drive_class;
  uint8_t sasi_units;
  uint8_t scsi_units;
  uint8_t bios_drives;
  uint8_t drive_rows;
};

int32_t FileServiceProc(MessageFrame frame);

// The client calls. A string argument that does not fit its field fails without a message.
int32_t FsOpen(std::string_view path, uint16_t flags);  // the id, or -1
int32_t FsClose(int16_t id);
crt::Stream FsGetStream(int16_t id);  // kNone on failure
int32_t FsMakeDir(std::string_view path);
int32_t FsRemove(std::string_view path, int16_t kind);
int32_t FsRename(std::string_view path, std::string_view new_name, int16_t flags);
int32_t FsChangeDir(std::string_view path);
int32_t FsChangeDrive(std::string_view path);
// out receives the text only on 0; -1 also when it does not fit out_size.
int32_t GetWorkPath(char* out, size_t out_size);
int32_t GetShellPath(char* out, size_t out_size);
int32_t GetCurrentDir(char* out, size_t out_size);
int32_t FsFindPath(std::string_view pattern, uint16_t next, char* out, size_t out_size);
int32_t FsGetFileSize(std::string_view path);   // -1 when nothing matches
uint8_t FsGetAttributes(std::string_view path);  // FFh when nothing matches
int32_t FsGetFileDate(std::string_view path, char* out, size_t out_size);
int32_t FsSetAttributes(std::string_view path, uint8_t attribute);

struct DriveInfo {
  uint32_t clusters;
  uint8_t sectors_per_cluster;
  uint16_t bytes_per_sector;
  uint8_t device_type;
  uint8_t drive_class;
  uint32_t total_kb;
  uint32_t free_kb;
};
// 0 all filled; kDriveNoDisk only the class; kDriveNoParameters for a probed drive whose
// device parameters cannot be read (the space is valid); else -1.
int32_t FsGetDriveInfo(std::string_view path, DriveInfo* out);
int32_t GetDaUaDriveCount();
int32_t GetDriveCount();

// Row i of the drive table read directly: out gets "X:", drive_class the class; 0, or -1
// when i is not below the drive row count.
int32_t GetDriveEntry(int i, char (&out)[3], int16_t* drive_class);

// DOS find first (mode 0) or next (mode 1) into the caller's find record, which becomes the
// transfer address: 0, the DOS error (2 or 18 when nothing more matches), or -1 for a mode
// above 1.
int32_t DosFindFile(std::string_view spec, int mode, uint8_t attributes, uint8_t* find_record,
                    size_t record_size);
// The code of the extended error of the last DOS call.
uint16_t GetDosExtendedError();
// Renames an entry of the current directory, also a directory: the new name is upper-cased
// and must be a valid 8.3 name; neither name may hold '?' or '*'. 0 or -1. The transfer
// address is left on the rename's own area.
int32_t FcbRename(std::string_view old_name, std::string_view new_name);
