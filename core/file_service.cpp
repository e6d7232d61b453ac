/*
 * Serves the file messages sent to class SVC_FILE and wraps them in plain functions for callers.
 * FileServiceProc passes a frame to a handler, which takes its input from the FileRequest
 * addressed by lparam and writes its results back there; the client calls build that request on
 * their own stack, send it and copy the answer out. The handlers share g_state, which Create must
 * fill first from the settings file and the DOS drive tables, and which SaveState and RestoreState
 * carry through a file. Open streams are listed in a movable block that is locked for each use. A
 * successful change of directory, drive or tree is followed by a second message to the same class.
 */
#include "core/file_service.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/memory_manager.h"
#include "core/settings_file.h"
#include "platform/dos.h"
#include "platform/mem.h"

namespace {

// A row of the open-file table, kept in a movable block: the stream is a number in this
// program's stream table, so a table restored into another program names nothing.
struct OpenFileEntry {
  int16_t id;
  // Compared byte for byte by Open, so the same file under another spelling counts as another
  // path.
  char path[130];
  crt::Stream stream;
  int16_t flags;
  uint32_t origin;  // class id and instance of the FILE_OPEN frame
};

// count decides whether table is in use: at 0 the handle is not locked. The first bios_drives rows
// of drives come from the DA/UA table, those up to drive_rows from probing, and rows beyond that
// carry no meaning.
struct FileServiceState {
  MemHandle table;
  int16_t count;
  char work_path[kPathSize];
  char shell_path[kPathSize];
  char current_dir[kPathSize];
  DriveEntry drives[kDriveRows];
  char lastdrive;
  uint8_t sasi_units;
  uint8_t scsi_units;
  uint8_t bios_drives;
  uint8_t drive_rows;
};

// The one copy of the service's state. Until Create has run, drive_rows is 0 and GetDriveEntry
// refuses every index.
FileServiceState g_state{kNoHandle};
// DOS keeps the position of a running search in this record, so it has to last from one FILE_FIND
// to the next.
uint8_t g_find_record[dos::kFindDataSize];
// The transfer address stays on it after a rename, so it must outlive the call.
uint8_t g_rename_area[64];

// DOS returns ordinary files besides the kinds named here, so with this mask only volume labels
// stay out of a search.
constexpr uint8_t kFindMask = dos::kReadOnly | dos::kHidden | dos::kSystem | dos::kDirectory;

// Reports the code and gives back kFailed, so that a handler can end with one return. Handlers
// unlock the table before they come here.
int32_t Fail(uint16_t code) {
  ReportServiceError(SVC_FILE, 0, code, 0);
  return kFailed;
}

// The length is bounded by the field, so a field filled to its last byte without a zero is still
// read within its size.
std::string_view Text(const char* field, size_t size) { return {field, strnlen(field, size)}; }
template <size_t N>
std::string_view Text(const char (&field)[N]) {
  return Text(field, N);
}

// Changes a to z only. The second byte of a double-byte character can lie in that range, so
// NamePart copies such characters without passing them here.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

// --- Creation: paths and the drive table ----------------------------------------------------

uint8_t DaUaOf(int i, uint8_t lastdrive) {
  // Up to 16 drives have one byte each at a fixed place. With more, a far pointer leads to a table
  // of two bytes per drive with the DA/UA in the second: drive index 2 is read at off + 5.
  if (lastdrive <= 16) return mem::Read8(dos::kDosAreaSeg, static_cast<uint16_t>(dos::kDaUaTable16 + i));
  const uint16_t off = mem::Read16(dos::kDosAreaSeg, dos::kDaUaTable26Ptr);
  const uint16_t seg = mem::Read16(dos::kDosAreaSeg, dos::kDaUaTable26Ptr + 2);
  return mem::Read8(seg, static_cast<uint16_t>(off + 2 * i + 1));
}

// Works in two passes: first the rows with a DA/UA, in letter order, then every later letter that
// answers a probe. The second pass writes over rows that the first filled but did not count.
void BuildDriveTable() {
  FileServiceState& s = g_state;
  const ivt::FarPtr lol = dos::GetListOfLists();
  const uint8_t lastdrive = mem::Read8(lol.seg, static_cast<uint16_t>(lol.off + dos::kLolLastDrive));
  // The number of drives becomes the last letter: 26 gives 0x5A, 'Z'.
  s.lastdrive = static_cast<char>(0x40 + lastdrive);
  // Has to agree with the choice of table in DaUaOf, as the smaller table has just 16 entries.
  const int table_rows = lastdrive <= 16 ? 16 : kDriveRows;
  for (int i = 0; i < table_rows; ++i) {
    const uint8_t daua = DaUaOf(i, lastdrive);
    const char letter = static_cast<char>('A' + i);
    // The high half of the DA/UA is the class and the low half the unit: 0x81 gives class 0x80,
    // unit 1.
    s.drives[i] = {letter, letter, static_cast<uint8_t>(daua & 0xF0), static_cast<uint8_t>(daua & 0x0F)};
  }
  uint8_t sasi = 0, scsi = 0;  // units seen, one bit each
  int bios = 0;
  // Stops at the first row without a DA/UA, so bios is the length of the unbroken run from A.
  // Letters after a gap are left to the probe below.
  while (bios < table_rows && s.drives[bios].drive_class != 0) {
    const DriveEntry& d = s.drives[bios++];
    if (d.drive_class == kClassSasi && d.unit <= 1) sasi |= 1 << d.unit;
    if (d.drive_class == kClassScsi && d.unit <= 6) scsi |= 1 << d.unit;
  }
  // Counting bits makes several drives on one unit count once: units 0, 0 and 1 set bits 0 and 1,
  // which gives 2. The tests above limit the results to 2 and 7, the limits that Decode checks.
  s.sasi_units = static_cast<uint8_t>(__builtin_popcount(sasi));
  s.scsi_units = static_cast<uint8_t>(__builtin_popcount(scsi));
  s.bios_drives = static_cast<uint8_t>(bios);
  int rows = bios;
  // A drive that the BIOS does not know answers for a name that cannot exist.
  for (int i = bios; i < kDriveRows; ++i) {
    const char letter = static_cast<char>('A' + i);
    const char probe[] = {letter, ':', '\\', '\xFF'};
    const crt::Stream stream = crt::Open(std::string_view(probe, sizeof probe), "r");
    // Read before the stream is closed, because a later DOS call may replace the error code.
    const uint16_t code = GetDosExtendedError();
    if (stream != crt::Stream::kNone) crt::Close(stream);
    // File not found shows that the drive itself answered, and a critical error that was failed
    // shows a device that could not be read. Any other error drops the letter.
    if (code != dos::kOk && code != dos::kFileNotFound && code != dos::kFailOnCriticalError) continue;
    // Accepted letters close up behind the dropped ones: with three BIOS drives, D refused and E
    // accepted, E takes row 3. So a row number is not a drive number beyond the first bios_drives
    // rows.
    s.drives[rows++] = {letter, letter, i < lastdrive ? kClassProbed : kClassBeyondLast, 0};
  }
  s.drive_rows = static_cast<uint8_t>(rows);
}

// Clears the whole state first. A missing setting fails the creation before the drives are probed.
int32_t Create() {
  g_state = FileServiceState{kNoHandle};
  if (ReadIniValue("WORK", "WORKPATH", g_state.work_path, kPathSize) != 0 ||
      ReadIniValue("SYSTEM", "SHELLPATH", g_state.shell_path, kPathSize) != 0)
    return kFailed;
  BuildDriveTable();
  // Installed last, since GetShellPath is answered from the shell_path read above.
  SetShellPathCall(GetShellPath);
  return kDone;
}

// --- The open-file table --------------------------------------------------------------------

OpenFileEntry* LockTable() { return LockHandleAs<OpenFileEntry>(g_state.table); }

// The block holds count entries; a size beyond a block's reach cannot grow.
bool TableBytes(int count, uint16_t* bytes) {
  // Computed in size_t and tested before it is narrowed, as the block sizes are 16-bit.
  const size_t n = static_cast<size_t>(count) * sizeof(OpenFileEntry);
  if (n > UINT16_MAX) return false;
  *bytes = static_cast<uint16_t>(n);
  return true;
}

// Expects the locked table and looks at count rows of it; the index holds until a row is removed.
int FindEntry(const OpenFileEntry* t, int16_t id) {
  for (int i = 0; i < g_state.count; ++i)
    if (t[i].id == id) return i;
  return -1;
}

// Adds the entry at the end: false when the table cannot grow (nothing of it then changed
// but, after a failed lock, the size of its block).
bool AppendEntry(const OpenFileEntry& entry, int16_t* id) {
  FileServiceState& s = g_state;
  uint16_t bytes = 0;
  // Tested before the table is touched, so a table at its limit stays as it is.
  if (!TableBytes(s.count + 1, &bytes)) return false;
  const bool fresh = s.count == 0;
  if (fresh) {
    const MemHandle h = AllocHandle(bytes, 0);
    if (h == kNoHandle) return false;
    s.table = h;
  } else if (ReallocHandle(bytes, s.table) != kDone) {
    return false;
  }
  OpenFileEntry* t = LockTable();
  if (!t) {
    // A first block that cannot be locked is given back, so an empty table owns no memory. A grown
    // block stays larger, and its rows are still valid.
    if (fresh) {
      FreeHandle(s.table);
      s.table = kNoHandle;
    }
    return false;
  }
  t[s.count] = entry;
  // Ids rise along the table. With ids 1, 2 and 3, closing 2 makes the next one 4, but closing 3
  // makes the next one 3 again; an emptied table starts again at 1. An id therefore names a file
  // only while that file is open.
  t[s.count].id = fresh ? 1 : static_cast<int16_t>(t[s.count - 1].id + 1);
  *id = t[s.count].id;
  ++s.count;
  if (UnlockHandle(s.table) != kDone) {
    // Takes the row out of the count again; the caller then closes the stream it held.
    --s.count;
    return false;
  }
  return true;
}

// Looks for the path among the open files, derives the mode from wparam, opens the stream and adds
// its row last. If the row cannot be added the stream is closed, so no stream is left open without
// an id to close it by.
int32_t Open(const MessageFrame& f, FileRequest* r) {
  FileServiceState& s = g_state;
  const std::string_view path = Text(r->path);
  if (s.count > 0) {
    const OpenFileEntry* t = LockTable();
    if (!t) return kFailed;
    bool open = false;
    for (int i = 0; i < s.count && !open; ++i) open = Text(t[i].path) == path;
    // The search has ended with a plain bool by now, so nothing points into the block once it may
    // move again.
    UnlockHandle(s.table);
    if (open) return Fail(FILE_ERR_ALREADY_OPEN);
  }
  char mode[3] = {};
  // Write wins over read and text over binary when both flags are set. Write with binary gives
  // "wb"; with neither text nor binary the mode is one letter and the runtime's default applies.
  // The zeroed array keeps the string terminated.
  if (f.wparam & kFileWrite) {
    mode[0] = 'w';
  } else if (f.wparam & kFileRead) {
    mode[0] = 'r';
  } else {
    return Fail(FILE_ERR_OPEN);  // no mode to open with
  }
  if (f.wparam & kFileText) {
    mode[1] = 't';
  } else if (f.wparam & kFileBinary) {
    mode[1] = 'b';
  }
  OpenFileEntry entry{};
  CopyPath(entry.path, sizeof entry.path, path);
  entry.stream = crt::Open(path, mode);
  if (entry.stream == crt::Stream::kNone) return Fail(FILE_ERR_OPEN);
  entry.flags = static_cast<int16_t>(f.wparam);
  // Class id in the low word, instance in the high one: class 5, instance 2 gives 0x00020005.
  // Narrowing the instance to 16 bits first keeps a negative one from spreading its sign.
  entry.origin = static_cast<uint16_t>(f.class_id) | static_cast<uint32_t>(static_cast<uint16_t>(f.instance)) << 16;
  if (!AppendEntry(entry, &r->id)) {
    crt::Close(entry.stream);
    return kFailed;
  }
  return kDone;
}

// Drops the row by copying the others into a smaller block, then closes the stream. An id that is
// not in the table is reported as FILE_ERR_NO_ENTRY.
int32_t Close(int16_t id) {
  FileServiceState& s = g_state;
  if (s.count == 0) return Fail(FILE_ERR_NO_ENTRY);
  OpenFileEntry* t = LockTable();
  if (!t) return Fail(FILE_ERR_NO_ENTRY);
  const int at = FindEntry(t, id);
  if (at < 0) {
    UnlockHandle(s.table);
    return Fail(FILE_ERR_NO_ENTRY);
  }
  // Copied out now, because the row is gone by the time the stream is closed.
  const crt::Stream stream = t[at].stream;
  // The table is made whole first, so that a memory failure leaves the entry and its stream.
  if (s.count == 1) {
    UnlockHandle(s.table);
    FreeHandle(s.table);
    s.table = kNoHandle;
    s.count = 0;
  } else {
    uint16_t bytes = 0;
    // Cannot fail: the table held one row more than this and its size fitted.
    TableBytes(s.count - 1, &bytes);
    const MemHandle h = AllocHandle(bytes, 0);
    OpenFileEntry* n = h == kNoHandle ? nullptr : LockHandleAs<OpenFileEntry>(h);
    // Locked again after the nested sends, which may have moved the old block.
    t = n ? LockTable() : nullptr;
    // The old table is still complete here, so only the new block is given back and the file stays
    // open under its id.
    if (!t) {
      if (h != kNoHandle) FreeHandle(h);
      UnlockHandle(s.table);
      return kFailed;
    }
    // The rows before and after the removed one are joined without a gap. With 4 rows and at = 1,
    // one row is copied, then rows 2 and 3 become 1 and 2; the order, and with it the rising ids,
    // is kept.
    std::memcpy(n, t, at * sizeof *t);
    std::memcpy(n + at, t + at + 1, (s.count - at - 1) * sizeof *t);
    UnlockHandle(h);
    UnlockHandle(s.table);
    // The old block goes only after its rows have been copied, and table and count change
    // together.
    FreeHandle(s.table);
    s.table = h;
    --s.count;
  }
  crt::Close(stream);
  return kDone;
}

// Hands out the stream while its row keeps it: the caller may use it, but FILE_CLOSE is what
// closes it and frees the row.
int32_t GetStream(int16_t id, FileRequest* r) {
  FileServiceState& s = g_state;
  if (s.count == 0) return Fail(FILE_ERR_NO_ENTRY);
  const OpenFileEntry* t = LockTable();
  if (!t) return Fail(FILE_ERR_NO_ENTRY);
  const int at = FindEntry(t, id);
  if (at >= 0) r->stream = t[at].stream;
  UnlockHandle(s.table);
  return at < 0 ? Fail(FILE_ERR_NO_ENTRY) : kDone;
}

// --- Directories ----------------------------------------------------------------------------

int32_t Notify(uint16_t message, uint16_t wparam, LParam request) {
  // Sent after the change has been made, so the answer is ignored: the change stands whatever a
  // receiver says.
  SendToClass(SVC_FILE, 0, message, 0, 0, 0, 0, 0, wparam, request);
  return kDone;
}

// The rename in old_path's directory; the current drive and directories are put back, and
// nothing is renamed when the directory cannot be made current.
int32_t RenameIn(const FileRequest& r) {
  // The control-block rename works on bare names in the current directory, so the drive and
  // directory of the file are made current around it. Any directory in new_name is dropped, so a
  // file cannot be moved this way.
  char old_name[kPathSize], new_name[kPathSize], dir[kPathSize];
  GetFileNamePart(old_name, sizeof old_name, Text(r.path));
  GetFileNamePart(new_name, sizeof new_name, Text(r.new_name));
  GetSpecDirectory(dir, sizeof dir, Text(r.path));
  const size_t n = std::strlen(dir);
  // DOS does not take a closing backslash except on a root: "A:\DOS\" loses it, while "A:\" with
  // its three characters keeps it.
  if (n > 3 && dir[n - 1] == '\\') dir[n - 1] = '\0';
  if (!dir[0]) return FcbRename(old_name, new_name);  // a bare name: the current directory
  const uint8_t drive_before = dos::GetCurrentDrive();
  // A first character below 'A' wraps to a large number and fails the range test: '1' gives 0xF0.
  const uint8_t target = dir[1] == ':' ? static_cast<uint8_t>(Upper(dir[0]) - 'A') : drive_before;
  char target_dir[64];
  // Saved before the change, since each drive has its own current directory and ChangeDir replaces
  // that of the target. DOS counts drives from 1 in this call, where 0 means the current one, but
  // from 0 in SelectDrive.
  if (target >= kDriveRows || dos::GetCurrentDir(static_cast<uint8_t>(target + 1), target_dir) != dos::kOk)
    return kFailed;
  if (dos::ChangeDir(dir) != dos::kOk) return kFailed;
  dos::SelectDrive(target);
  // Whether the drive was really selected is learnt by reading it back.
  const int32_t result = dos::GetCurrentDrive() == target ? FcbRename(old_name, new_name) : kFailed;
  // DOS gives the saved directory without drive or leading backslash, so both are put in front.
  // Naming the drive restores the right one, after which the caller's drive is selected again.
  dos::ChangeDir(std::string{static_cast<char>('A' + target), ':', '\\'} + target_dir);
  dos::SelectDrive(drive_before);
  return result;
}

// Upper-cases the letter in the request itself, so the notification carries it too. current_dir
// changes only after DOS shows the new drive as current and gives its directory: "b:" becomes
// "B:\" and that directory.
int32_t ChangeDrive(const MessageFrame& f, FileRequest* r) {
  r->path[0] = Upper(r->path[0]);
  const char letter = r->path[0];
  if (letter < 'A' || letter > 'Z') return Fail(FILE_ERR_CHANGE_DRIVE);
  const uint8_t drive = static_cast<uint8_t>(letter - 'A');
  dos::SelectDrive(drive);
  char dir[64];
  if (dos::GetCurrentDrive() != drive || dos::GetCurrentDir(0, dir) != dos::kOk) return Fail(FILE_ERR_CHANGE_DRIVE);
  CopyPath(g_state.current_dir, kPathSize, std::string{letter, ':', '\\'} + dir);
  return Notify(FILE_DIR_CHANGED, f.wparam, f.lparam);
}

// --- Finds and drives -----------------------------------------------------------------------

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Low word first, built from single bytes so that the record needs no alignment: 00 10 02 00 gives
// 0x21000.
uint32_t Get32(const uint8_t* p) { return Get16(p) | static_cast<uint32_t>(Get16(p + 2)) << 16; }

// wparam 0 starts a search, any other value goes on with the last one. There is a single search
// record, so a new search ends the one before it. The directory of found_path comes from the
// pattern, so the same pattern must be sent with each step.
int32_t Find(const MessageFrame& f, FileRequest* r) {
  const std::string_view pattern = Text(r->path);
  // Set at every step, because FcbRename and DosFindFile point the transfer address elsewhere.
  dos::SetDta(g_find_record, sizeof g_find_record);
  if ((f.wparam == 0 ? dos::FindFirst(pattern, kFindMask) : dos::FindNext()) != dos::kOk) return kFailed;
  const uint8_t* rec = g_find_record;
  const uint16_t time = Get16(rec + dos::kFindTime), date = Get16(rec + dos::kFindDate);
  // 13 bytes hold an 8.3 name with its dot and closing zero.
  const std::string_view name = Text(reinterpret_cast<const char*>(rec + dos::kFindName), 13);
  const size_t cut = FindLastSeparator(pattern, false);
  const std::string found = std::string(pattern.substr(0, cut)) + "\\" + std::string(name);
  if (CopyPath(r->found_path, sizeof r->found_path, found) != 0) return kFailed;
  r->size = Get32(rec + dos::kFindSize);
  r->attribute = rec[dos::kFindAttr];
  // The date holds years from 1980 above bit 8, the month in bits 5 to 8 and the day below; the
  // time holds hours, minutes and two-second steps. Date 0x1A21 with time 0x645C gives "93-01-01
  // 12:34:56".
  std::snprintf(r->date_text, sizeof r->date_text, "%02d-%02d-%02d %02d:%02d:%02d", 80 + (date >> 9),
                (date >> 5) & 0x0F, date & 0x1F, time >> 11, (time >> 5) & 0x3F, (time & 0x1F) * 2);
  return kDone;
}

// Fills the request in stages: the class first, then the sizes, then the device type. Whatever was
// filled before a failure stays, and FsGetDriveInfo relies on that.
int32_t ReadDriveInfo(FileRequest* r) {
  const char letter = Upper(r->path[0]);
  const DriveEntry* row = nullptr;
  for (int i = 0; i < g_state.drive_rows && !row; ++i)
    if (g_state.drives[i].letter == letter) row = &g_state.drives[i];
  if (!row) return kFailed;
  r->drive_class = row->drive_class;
  const uint8_t drive = static_cast<uint8_t>(letter - 0x40);
  const dos::FreeSpace fs = dos::GetFreeSpace(drive);
  // DOS answers 0xFFFF when it cannot read the drive. For a floppy that is taken as an empty drive
  // and gets an answer of its own.
  if (fs.sectors_per_cluster == 0xFFFF) return row->drive_class == kClassFloppy ? kDriveNoDisk : kFailed;
  // 64 bits, because the product with the cluster count can pass 32 before the shift to kilobytes.
  // 1024-byte sectors, one per cluster and 1221 clusters give 1221 KB.
  const uint64_t cluster_bytes = static_cast<uint64_t>(fs.bytes_per_sector) * fs.sectors_per_cluster;
  r->clusters = fs.total_clusters;
  r->sectors_per_cluster = static_cast<uint8_t>(fs.sectors_per_cluster);
  r->bytes_per_sector = fs.bytes_per_sector;
  r->total_kb = static_cast<uint32_t>(cluster_bytes * fs.total_clusters >> 10);
  r->free_kb = static_cast<uint32_t>(cluster_bytes * fs.free_clusters >> 10);
  uint8_t params[dos::kDevParamSize] = {};
  // The sizes are already in the request here. Failure is acceptable only for the class that has
  // no parameters to give.
  if (dos::GenericIoctl(drive, 0x0860, params) != dos::kOk)
    return row->drive_class == kClassNoParameters ? kDone : kFailed;
  r->device_type = params[dos::kDevParamType];
  return kDone;
}

// --- file.swp -------------------------------------------------------------------------------

constexpr size_t kSwapWork = 6, kSwapShell = 135, kSwapCurrent = 264, kSwapDrives = 393;
// The offsets follow from the sizes: 4 bytes of handle and 2 of count, three paths of 129 bytes
// each, then 26 rows of 4 bytes, 393 + 104 = 497. Moving one makes files saved before unreadable
// to Decode.
constexpr size_t kSwapLastDrive = 497, kSwapSasi = 498, kSwapScsi = 499, kSwapBios = 500, kSwapRows = 501;

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Writes field by field at fixed offsets, so padding in the structure never reaches the file. The
// handle and count are stored, but Decode does not read them back.
void Encode(const FileServiceState& s, uint8_t (&image)[kFileSwapSize]) {
  const uint32_t table = static_cast<uint32_t>(s.table);
  Put16(image + 0, static_cast<uint16_t>(table));
  Put16(image + 2, static_cast<uint16_t>(table >> 16));
  Put16(image + 4, static_cast<uint16_t>(s.count));
  std::memcpy(image + kSwapWork, s.work_path, kPathSize);
  std::memcpy(image + kSwapShell, s.shell_path, kPathSize);
  std::memcpy(image + kSwapCurrent, s.current_dir, kPathSize);
  for (int i = 0; i < kDriveRows; ++i) {
    uint8_t* row = image + kSwapDrives + 4 * i;
    row[0] = static_cast<uint8_t>(s.drives[i].letter);
    row[1] = static_cast<uint8_t>(s.drives[i].letter_again);
    row[2] = s.drives[i].drive_class;
    row[3] = s.drives[i].unit;
  }
  image[kSwapLastDrive] = static_cast<uint8_t>(s.lastdrive);
  image[kSwapSasi] = s.sasi_units;
  image[kSwapScsi] = s.scsi_units;
  image[kSwapBios] = s.bios_drives;
  image[kSwapRows] = s.drive_rows;
}

// A path without a zero inside its own field would run into the next one.
bool Terminated(const uint8_t* field) { return std::memchr(field, 0, kPathSize) != nullptr; }

// The state of an image that holds together; its open-file table counts as empty, since the
// streams it named belonged to the program that saved it.
bool Decode(const uint8_t (&image)[kFileSwapSize], FileServiceState* out) {
  FileServiceState s{kNoHandle};
  s.bios_drives = image[kSwapBios];
  s.drive_rows = image[kSwapRows];
  s.sasi_units = image[kSwapSasi];
  s.scsi_units = image[kSwapScsi];
  // Row counts are checked because loops index drives by them, and bios_drives cannot exceed
  // drive_rows as probing only adds rows. 2 and 7 are the most units that BuildDriveTable can
  // count. A refused image leaves *out untouched.
  if (s.drive_rows > kDriveRows || s.bios_drives > s.drive_rows || s.sasi_units > 2 || s.scsi_units > 7 ||
      !Terminated(image + kSwapWork) || !Terminated(image + kSwapShell) || !Terminated(image + kSwapCurrent))
    return false;
  std::memcpy(s.work_path, image + kSwapWork, kPathSize);
  std::memcpy(s.shell_path, image + kSwapShell, kPathSize);
  std::memcpy(s.current_dir, image + kSwapCurrent, kPathSize);
  for (int i = 0; i < kDriveRows; ++i) {
    const uint8_t* row = image + kSwapDrives + 4 * i;
    s.drives[i] = {static_cast<char>(row[0]), static_cast<char>(row[1]), row[2], row[3]};
  }
  s.lastdrive = static_cast<char>(image[kSwapLastDrive]);
  *out = s;
  return true;
}

// WORKPATH read afresh, and the file's name after it.
bool SwapPath(char (&path)[kPathSize]) {
  if (ReadIniValue("WORK", "WORKPATH", path, sizeof path) != 0) return false;
  // The temporary string is a copy, needed because CopyPath writes into the same buffer it would
  // otherwise read. No separator is added between the two parts.
  return CopyPath(path, sizeof path, std::string(path) + kFileSwapName) == 0;
}

int32_t SaveState() {
  char path[kPathSize];
  if (!SwapPath(path)) return Fail(FILE_ERR_SWAP_WRITE);
  uint8_t image[kFileSwapSize] = {};
  Encode(g_state, image);
  const crt::Stream out = crt::Open(path, "wb");
  if (out == crt::Stream::kNone) return Fail(FILE_ERR_SWAP_WRITE);
  const size_t written = crt::Write(image, 1, sizeof image, out);
  // Close stands first so that it runs after a short write too. Its result counts, since buffered
  // bytes may reach the disk only then.
  if (crt::Close(out) != 0 || written != sizeof image) return Fail(FILE_ERR_SWAP_WRITE);
  return kDone;
}

int32_t RestoreState() {
  char path[kPathSize];
  if (!SwapPath(path)) return Fail(FILE_ERR_SWAP_READ);
  const crt::Stream in = crt::Open(path, "rb");
  if (in == crt::Stream::kNone) return Fail(FILE_ERR_SWAP_READ);
  uint8_t image[kFileSwapSize] = {};
  const size_t got = crt::Read(image, 1, sizeof image, in);
  crt::Close(in);
  FileServiceState restored;
  // The image is decoded into a separate state, so a short or refused file leaves g_state as it
  // was and is not deleted.
  if (got != sizeof image || !Decode(image, &restored)) return Fail(FILE_ERR_SWAP_READ);
  g_state = restored;
  // Deleted only after the state has been taken over, so a saved state is used once.
  dos::Delete(path);
  return kDone;
}

// The request belongs to the sender and is valid only during the send; handlers copy what they
// keep.
FileRequest* RequestOf(const MessageFrame& f) { return LParamToPtr<FileRequest>(f.lparam); }

}  // namespace

// Answers the messages that need no request first, then those in the file range, which must bring
// one. Messages outside the range get kPassOn.
int32_t FileServiceProc(MessageFrame frame) {
  switch (frame.message) {
    case MSG_CREATE:
      return Create();
    case MSG_DESTROY:
    case kFileMessage20:
      return kDone;
    case MSG_SAVE_STATE:
      return SaveState();
    case MSG_RESTORE_STATE:
      return RestoreState();
    default:
      break;
  }
  // This test is what lets the default case below stand for FILE_DRIVE_COUNTS. A message added
  // inside the range needs its own case, or it is answered with the drive counts.
  if (frame.message < FILE_OPEN || frame.message > FILE_DRIVE_COUNTS) return kPassOn;
  FileRequest* r = RequestOf(frame);
  if (!r) return kFailed;
  // Means an id for FILE_CLOSE and FILE_GET_STREAM only; other messages use wparam for flags or a
  // search step.
  const int16_t id = static_cast<int16_t>(frame.wparam);
  switch (frame.message) {
    case FILE_OPEN:
      return Open(frame, r);
    case FILE_CLOSE:
      return Close(id);
    case FILE_GET_STREAM:
      return GetStream(id, r);
    case FILE_MAKE_DIR:
      if (dos::MakeDir(Text(r->path)) != dos::kOk) return Fail(FILE_ERR_MAKE_DIR);
      return Notify(FILE_TREE_CHANGED, 0, frame.lparam);
    case FILE_REMOVE:
      // Any kind other than kRemoveFile is taken as a directory.
      if (r->kind == kRemoveFile) {
        if (dos::Delete(Text(r->path)) != dos::kOk) return Fail(FILE_ERR_DELETE);
      } else if (dos::RemoveDir(Text(r->path)) != dos::kOk) {
        return Fail(FILE_ERR_REMOVE_DIR);
      }
      return Notify(FILE_TREE_CHANGED, 0, frame.lparam);
    case FILE_RENAME:
      if (RenameIn(*r) != kDone) return Fail(FILE_ERR_RENAME);
      return Notify(FILE_TREE_CHANGED, 0, frame.lparam);
    case FILE_CHANGE_DIR:
      if (dos::ChangeDir(Text(r->path)) != dos::kOk) return Fail(FILE_ERR_CHANGE_DIR);
      // Follows only after DOS has accepted the change, and keeps the text as the caller sent it.
      CopyPath(g_state.current_dir, kPathSize, Text(r->path));
      return Notify(FILE_DIR_CHANGED, frame.wparam, frame.lparam);
    case FILE_CHANGE_DRIVE:
      return ChangeDrive(frame, r);
    // The messages that Notify sends come back to this procedure; answering them without a further
    // send ends the chain.
    case FILE_DIR_CHANGED:
    case FILE_TREE_CHANGED:
      return kDone;
    case FILE_GET_WORK_PATH:
      return CopyPath(r->path, sizeof r->path, Text(g_state.work_path));
    case FILE_GET_SHELL_PATH:
      return CopyPath(r->path, sizeof r->path, Text(g_state.shell_path));
    case FILE_GET_CURRENT_DIR:
      return CopyPath(r->path, sizeof r->path, Text(g_state.current_dir));
    case FILE_FIND:
      return Find(frame, r);
    case FILE_SET_ATTR:
      if (dos::SetAttributes(Text(r->path), r->attribute) != dos::kOk) return Fail(FILE_ERR_SET_ATTR);
      return kDone;
    case FILE_DRIVE_INFO:
      return ReadDriveInfo(r);
    default:  // FILE_DRIVE_COUNTS
      r->sasi_units = g_state.sasi_units;
      r->scsi_units = g_state.scsi_units;
      r->bios_drives = g_state.bios_drives;
      r->drive_rows = g_state.drive_rows;
      return kDone;
  }
}

// --- Client calls ---------------------------------------------------------------------------

namespace {

// The request may live on the caller's stack, as its results are read as soon as the send returns.
int32_t Send(uint16_t message, uint16_t wparam, FileRequest* r) {
  return SendToClass(SVC_FILE, 0, message, 0, 0, 0, 0, 0, wparam, PtrToLParam(r));
}

// Turns every other answer, kPassOn included, into kFailed, so callers have two results to tell
// apart.
int32_t ZeroOrFail(int32_t answer) { return answer == kDone ? kDone : kFailed; }

// A request with path put in; false when it does not fit.
bool WithPath(FileRequest* r, std::string_view path) { return CopyPath(r->path, sizeof r->path, path) == 0; }

// For messages that need a path and return nothing more. A path that does not fit fails before
// anything is sent.
int32_t PathCall(uint16_t message, std::string_view path) {
  FileRequest r{};
  if (!WithPath(&r, path)) return kFailed;
  return ZeroOrFail(Send(message, 0, &r));
}

// Fails when the service does, and also when the answer does not fit the caller's buffer.
int32_t QueryPath(uint16_t message, char* out, size_t out_size) {
  FileRequest r{};
  if (Send(message, 0, &r) != kDone) return kFailed;
  return CopyPath(out, out_size, Text(r.path)) == 0 ? kDone : kFailed;
}

// FILE_FIND first of path: false when nothing matches.
bool FindFirstOf(std::string_view path, FileRequest* r) { return WithPath(r, path) && Send(FILE_FIND, 0, r) == kDone; }

}  // namespace

// Returns the id that FsGetStream and FsClose take, or kFailed.
int32_t FsOpen(std::string_view path, uint16_t flags) {
  FileRequest r{};
  if (!WithPath(&r, path) || Send(FILE_OPEN, flags, &r) != kDone) return kFailed;
  return r.id;
}

// The request carries nothing, but it must be there because the procedure refuses a null one.
int32_t FsClose(int16_t id) {
  FileRequest r{};
  return ZeroOrFail(Send(FILE_CLOSE, static_cast<uint16_t>(id), &r));
}

crt::Stream FsGetStream(int16_t id) {
  FileRequest r{};
  return Send(FILE_GET_STREAM, static_cast<uint16_t>(id), &r) == kDone ? r.stream : crt::Stream::kNone;
}

int32_t FsMakeDir(std::string_view path) { return PathCall(FILE_MAKE_DIR, path); }

// The service reads kind from the request; the copy in wparam does not decide anything there.
int32_t FsRemove(std::string_view path, int16_t kind) {
  FileRequest r{};
  if (!WithPath(&r, path)) return kFailed;
  r.kind = kind;
  return ZeroOrFail(Send(FILE_REMOVE, static_cast<uint16_t>(kind), &r));
}

// Only the file name in new_name counts, so the file stays in the directory of path. flags travel
// along, but RenameIn does not look at them.
int32_t FsRename(std::string_view path, std::string_view new_name, int16_t flags) {
  FileRequest r{};
  if (!WithPath(&r, path) || CopyPath(r.new_name, sizeof r.new_name, new_name) != 0) return kFailed;
  r.kind = flags;
  return ZeroOrFail(Send(FILE_RENAME, static_cast<uint16_t>(flags), &r));
}

int32_t FsChangeDir(std::string_view path) { return PathCall(FILE_CHANGE_DIR, path); }
// Only the first character of path counts, so "b:\X" selects drive B.
int32_t FsChangeDrive(std::string_view path) { return PathCall(FILE_CHANGE_DRIVE, path); }

int32_t GetWorkPath(char* out, size_t out_size) { return QueryPath(FILE_GET_WORK_PATH, out, out_size); }
int32_t GetShellPath(char* out, size_t out_size) { return QueryPath(FILE_GET_SHELL_PATH, out, out_size); }
int32_t GetCurrentDir(char* out, size_t out_size) { return QueryPath(FILE_GET_CURRENT_DIR, out, out_size); }

// Call with next 0, then nonzero until kFailed. FsGetFileSize, FsGetAttributes and FsGetFileDate
// start searches of their own in the same record, so they must not be called between the steps.
int32_t FsFindPath(std::string_view pattern, uint16_t next, char* out, size_t out_size) {
  FileRequest r{};
  if (!WithPath(&r, pattern) || Send(FILE_FIND, next, &r) != kDone) return kFailed;
  return CopyPath(out, out_size, Text(r.found_path)) == 0 ? kDone : kFailed;
}

int32_t FsGetFileSize(std::string_view path) {
  FileRequest r{};
  return FindFirstOf(path, &r) ? static_cast<int32_t>(r.size) : kFailed;
}

// 0xFF means that nothing matched, because 0 is the valid answer for a file with no attribute set.
uint8_t FsGetAttributes(std::string_view path) {
  FileRequest r{};
  return FindFirstOf(path, &r) ? r.attribute : 0xFF;
}

int32_t FsGetFileDate(std::string_view path, char* out, size_t out_size) {
  FileRequest r{};
  if (!FindFirstOf(path, &r)) return kFailed;
  return CopyPath(out, out_size, Text(r.date_text)) == 0 ? kDone : kFailed;
}

int32_t FsSetAttributes(std::string_view path, uint8_t attribute) {
  FileRequest r{};
  if (!WithPath(&r, path)) return kFailed;
  r.attribute = attribute;
  return ZeroOrFail(Send(FILE_SET_ATTR, 0, &r));
}

int32_t FsGetDriveInfo(std::string_view path, DriveInfo* out) {
  FileRequest r{};
  if (!WithPath(&r, path)) return kFailed;
  const int32_t answer = Send(FILE_DRIVE_INFO, 0, &r);
  // Set on every answer, so that the caller can tell what kind of drive failed. With no disk in
  // the drive, the other fields of out keep their old values.
  out->drive_class = r.drive_class;
  if (answer == kDriveNoDisk) return kDriveNoDisk;
  out->clusters = r.clusters;
  out->sectors_per_cluster = r.sectors_per_cluster;
  out->bytes_per_sector = r.bytes_per_sector;
  out->device_type = r.device_type;
  out->total_kb = r.total_kb;
  out->free_kb = r.free_kb;
  if (answer == kDone) return kDone;
  // For a drive found by probing, failure becomes kDriveNoParameters. The sizes are then valid if
  // DOS could read the drive, and 0 otherwise.
  return r.drive_class == kClassProbed || r.drive_class == kClassBeyondLast ? kDriveNoParameters : kFailed;
}

int32_t GetDaUaDriveCount() {
  FileRequest r{};
  return Send(FILE_DRIVE_COUNTS, 0, &r) == kDone ? r.bios_drives : kFailed;
}

int32_t GetDriveCount() {
  FileRequest r{};
  return Send(FILE_DRIVE_COUNTS, 0, &r) == kDone ? r.drive_rows : kFailed;
}

// Reads g_state directly, without a message. Valid indexes run from 0 to GetDriveCount() - 1, and
// the first GetDaUaDriveCount() of them are the drives with a DA/UA.
int32_t GetDriveEntry(int i, char (&out)[3], int16_t* drive_class) {
  if (i < 0 || i >= g_state.drive_rows) return kFailed;
  out[0] = g_state.drives[i].letter;
  out[1] = ':';
  out[2] = '\0';
  *drive_class = g_state.drives[i].drive_class;
  return kDone;
}

// --- Direct DOS helpers ---------------------------------------------------------------------

int32_t DosFindFile(std::string_view spec, int mode, uint8_t attributes, uint8_t* find_record, size_t record_size) {
  // A bad mode gives kFailed; otherwise the DOS result itself is returned. Mode 1 needs the record
  // that mode 0 filled, unchanged, since DOS keeps the search in it.
  if (mode < 0 || mode > 1) return kFailed;
  dos::SetDta(find_record, record_size);
  return mode == 0 ? dos::FindFirst(spec, attributes) : dos::FindNext();
}

// Ask straight after the call that failed, before another DOS call replaces the code.
uint16_t GetDosExtendedError() { return dos::GetExtendedError().code; }

namespace {

// Steps over both bytes of a double-byte character, so its second byte is never judged as a
// character of its own.
bool HasWildcard(std::string_view name) {
  for (size_t i = 0; i < name.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(name[i]);
    if (IsSjisLeadByte(b)) {
      ++i;
    } else if (b == '?' || b == '*') {
      return true;
    }
  }
  return false;
}

// One part of an 8.3 name, upper-cased into out: at most max bytes, double-byte characters
// whole, none of the characters that DOS keeps out of names.
bool NamePart(std::string_view part, size_t max, char* out) {
  // The dot is in the list, so a second dot in a name is refused: "A.B.C" leaves "B.C" as
  // extension. The backslash is too, yet it can be the second byte of a double-byte character,
  // which is why those are copied before the test.
  static constexpr std::string_view kForbidden = "\"*+,./:;<=>?[\\]|";
  if (part.size() > max) return false;
  for (size_t i = 0; i < part.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(part[i]);
    if (IsSjisLeadByte(b)) {
      if (i + 1 >= part.size()) return false;  // a character cut in two
      out[i] = part[i];
      out[i + 1] = part[i + 1];
      ++i;
      continue;
    }
    if (b <= 0x20 || kForbidden.find(static_cast<char>(b)) != std::string_view::npos) return false;
    out[i] = Upper(part[i]);
  }
  return true;
}

}  // namespace

// Renames one entry, file or directory, of the current directory: both names are checked, the old
// one is found, and the new one is placed in the block that the search returned. Wildcards are
// refused, as DOS would apply them to several entries.
int32_t FcbRename(std::string_view old_name, std::string_view new_name) {
  if (HasWildcard(old_name) || HasWildcard(new_name)) return kFailed;
  const size_t dot = new_name.find('.');
  const std::string_view base = new_name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : new_name.substr(dot + 1);
  char field[11];
  // Control-block names are padded with spaces to 8 and 3 bytes and have no dot: "readme.txt"
  // becomes "README  TXT". NamePart writes only the characters it is given.
  std::memset(field, ' ', sizeof field);
  if (base.empty() || !NamePart(base, 8, field) || !NamePart(ext, 3, field + 8)) return kFailed;

  uint8_t* area = g_rename_area;
  std::memset(area, 0, sizeof g_rename_area);
  dos::SetDta(area, sizeof g_rename_area);
  uint8_t fcb[dos::kFcbSize] = {};
  size_t used = 0;
  // Characters left over mean that the old name is not a single plain 8.3 name, and 0xFF means a
  // drive that does not exist.
  if (dos::ParseFileName(old_name, 0, fcb, &used) == 0xFF || used != old_name.size()) return kFailed;
  std::memcpy(area + dos::kXfcbFcb, fcb, sizeof fcb);
  // 0xFF marks an extended control block, whose attribute byte lets the search find hidden and
  // system entries and directories too.
  area[dos::kXfcbFlag] = 0xFF;
  area[dos::kXfcbAttr] = dos::kReadOnly | dos::kHidden | dos::kSystem | dos::kVolume | dos::kDirectory;
  // The entry found comes back over the same area, as an extended control block.
  if (dos::FcbFindFirst(area, dos::kXfcbSize) != 0) return kFailed;
  // Placed only now, because the search has just written over this area.
  std::memcpy(area + dos::kXfcbFcb + dos::kFcbNewName, field, sizeof field);
  return dos::FcbRename(area, dos::kXfcbSize) == 0 ? kDone : kFailed;
}
