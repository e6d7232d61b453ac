/*
 * Turns modifier flags and a key number into shortcut text and finds the number of an exact key
 * name, both through one ordered table.
 */
#include "tools/key_names.h"

#include "platform/sjis.h"

// An entry's position is its key number: F1 is 0, HELP 23, A 24. Moving an entry changes both
// lookups.
const std::array<const char*, kKeyNameCount> KeyNameTable = {
    "F1",  "F2",       "F3",  "F4",  "F5",  "F6",  "F7",      "F8",        "F9",     "F10",    "ESC",     "TAB",
    "RTN", "BS",       "INS", "DEL", "ROOL_UP", "ROOL_DOWN", "↑"_sj, "←"_sj, "→"_sj, "↓"_sj, "HOME_CLR", "HELP",
    "A",   "B",        "C",   "D",   "E",   "F",   "G",       "H",         "I",      "J",      "K",       "L",
    "M",   "N",        "O",   "P",   "Q",   "R",   "S",       "T",         "U",      "V",      "W",       "X",
    "Y",   "Z",        "1",   "2",   "3",   "4",   "5",       "6",         "7",      "8",      "9",       "0",
    "-",   "^",        "\\",  "@",   "[",   "+",   "*",       "]",         "<",      ">",      "/",       "_",
};

// Flags 3 with key 24 give "Shift+Ctrl+A"; a key outside the table adds no name.
std::string MakeShortcutText(uint8_t flags, int key) {
  std::string text;
  if (flags == kKeyGrph) {
    text = "Grph+";
  } else {
    if (flags & kKeyShift) text += "Shift+";
    if (flags & kKeyCtrl) text += "Ctrl+";
  }
  if (key >= 0 && key < kKeyNameCount) text += KeyNameTable[static_cast<size_t>(key)];
  return text;
}

int KeyNameIndex(std::string_view name) {
  for (int i = 0; i < kKeyNameCount; ++i)
    if (name == KeyNameTable[static_cast<size_t>(i)]) return i;
  return -1;
}
