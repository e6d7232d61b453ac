/*
 * Sets up an empty drive A: by copying in AUTOEXEC.BAT, making the NAVORA directory and running
 * INSTALLE through the command interpreter. Run prepares the drive, then Install lends the first
 * floppy drive to the install set and puts the DOS state back. When the installer fails, the text
 * left on the screen becomes the Outcome's message.
 */
#include "platform/first_setup.h"

#include <cstring>
#include <filesystem>

#include "platform/command.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/host_text.h"
#include "platform/jis.h"
#include "platform/machine.h"
#include "platform/mem.h"

namespace first_setup {
namespace {

namespace fs = std::filesystem;

// The text screen's rows above the cursor as Shift-JIS lines, without trailing blanks.
std::string ScreenText() {
  std::string text;
  // The offset counts bytes, two to a cell: with 80 columns, 330 is cell 165 in row 2, so rows 0
  // and 1 are read.
  const int rows = machine::Get().display.cursor_offset / 2 / console::kColumns;
  for (int row = 0; row < rows; ++row) {
    std::string line;
    for (int col = 0; col < console::kColumns; ++col) {
      const uint16_t word = mem::Read16(mem::kTextSeg, static_cast<uint16_t>((row * console::kColumns + col) * 2));
      if ((word >> 8) == 0) {
        line += static_cast<char>(word & 0xFF);
      } else if (!(word & 0x80)) {  // the right half of a double-byte character repeats it
        // The low byte holds the JIS lead less 20h, the high byte the trail: 2204h gives JIS
        // 2422h, Shift-JIS 82A0h.
        const uint16_t sjis = jis::ToSjis(static_cast<uint16_t>(((word & 0x7F) + 0x20) << 8 | word >> 8));
        line += static_cast<char>(sjis >> 8);
        line += static_cast<char>(sjis & 0xFF);
      }
    }
    // On a blank row npos + 1 wraps to 0, which leaves an empty line.
    text += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
  }
  return text;
}

// The first floppy drive, or -1.
int FirstFloppy() {
  for (int i = 0; i < machine::kDriveCount; ++i)
    if (machine::Get().dos.drives[i].kind == machine::kFloppyDrive) return i;
  return -1;
}

// Runs the installer from the install set in floppy drive floppy.
Outcome Install(int floppy, const std::string& install_dir) {
  Outcome out;
  const char letter = static_cast<char>('A' + floppy);
  const std::string kept = machine::Get().dos.drives[floppy].host_dir;
  std::string error;
  if (!machine_dir::InsertMedium(letter, install_dir, &error)) return Outcome{false, 1, error + "\n"};
  // The run's drive and directory changes are DOS-wide: they are undone after it.
  machine::State& st = machine::Get();
  const uint8_t kept_drive = st.dos.current_drive;
  char kept_dirs[sizeof st.dos.current_dir];
  std::memcpy(kept_dirs, st.dos.current_dir, sizeof kept_dirs);
  // Clearing first keeps earlier output out of what ScreenText collects after a failure.
  console::Write("\x1B[2J", 4);
  dos::SelectDrive(static_cast<uint8_t>(floppy));
  dos::ChangeDir(std::string(1, letter) + ":\\");
  command::RunResult r;
  if (!command::RunInterpreter(std::string("INSTALLE ") + kTarget, &r)) {
    out = Outcome{false, 1, "cannot start the command interpreter\n"};
  } else if (r.code != 0 || r.reset) {
    out.ok = false;
    // A reset can come with code 0; it still reports 1.
    out.code = r.code ? r.code : 1;
    hosttext::SjisToUtf8(ScreenText(), &out.text);
  }
  machine_dir::InsertMedium(letter, kept, &error);
  st.dos.current_drive = kept_drive;
  std::memcpy(st.dos.current_dir, kept_dirs, sizeof kept_dirs);
  if (out.ok) console::Write("\x1B[2J", 4);
  return out;
}

}  // namespace

Outcome Run(const machine_dir::Config& config, const std::string& dist_dir, const std::string& install_dir) {
  const fs::path a = config.drives[0].host_dir;
  std::error_code ec;
  // A folder that cannot be examined counts as nothing to do, like one with files in it.
  if (a.empty() || !fs::is_empty(a, ec) || ec) return Outcome{};
  const int floppy = FirstFloppy();
  if (floppy < 0) return Outcome{false, 1, "no floppy drive to hold the install set\n"};
  Outcome out;
  fs::copy_file(fs::path(dist_dir) / "AUTOEXEC.BAT", a / "AUTOEXEC.BAT", ec);
  if (!ec) fs::create_directory(a / "NAVORA", ec);
  if (ec)
    out = Outcome{false, 1, "cannot set drive A: up: " + ec.message() + "\n"};
  else
    out = Install(floppy, install_dir);
  // Leftovers would make the emptiness test above skip setup on the next run.
  if (!out.ok)
    for (const fs::directory_entry& e : fs::directory_iterator(a, ec)) fs::remove_all(e.path(), ec);
  return out;
}

}  // namespace first_setup
