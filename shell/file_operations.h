// The work behind the file-operation dialogs: the target a user typed made into a directory
// that exists, and one operation (delete, copy, into or out of the dust bag, move) carried
// out over the listed items, each item's text a path (or "entry,path" from the dust bag).
#pragma once
#include <cstdint>
#include <functional>

#include "core/message_bus.h"
#include "core/path_helpers.h"

enum FileOpMode : int16_t {
  kFileOpDelete = 0,
  kFileOpCopy = 1,
  kFileOpToDust = 2,
  kFileOpFromDust = 3,
  kFileOpMove = 4,
};

// Item texts of the list dialog and of the folder windows' answers: a dust entry's
// "name,path" takes up to 142 bytes.
inline constexpr uint16_t kOpItemTextSize = 160;


// The program's one operation mode and target text (the directory with its '\' once the
// operation runs; the dust directory in the dust modes).
struct FileOpState {
  int16_t mode;
  char target[kPathSize];
};
FileOpState& FileOps();

// Modes 1 and 4: typed, upper-cased, becomes FileOps().target: a drive's current directory
// put in after a bare "X:", a missing directory created when the user says Yes. 0, or 1
// after a message box or a No (the target as it was).
int32_t PrepareTarget(const char* typed);

// Item n's text into buffer (capacity bytes): false past the last item.
using OpItemSource = std::function<bool(int n, char* buffer, uint16_t capacity)>;
// FileOps().mode over every item: 0 when done, 1 when it stopped with the items before
// moved or copied and this one and the later ones untouched.
int32_t RunOperationOverItems(const OpItemSource& items);

// The dialog's operation with its target edit field (control 5) and list box: 0 when done
// (the dialog closes), 1 when it stopped (it stays; the edit field is activated when the
// target was refused).
int32_t RunFileOperation(WindowHandle dialog, WindowHandle list);

// Takes the list box's selected item out: the items left, or 0 when none was selected.
int32_t RemoveMarkedEntry(WindowHandle list);
