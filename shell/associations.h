// File associations as the user edits them: the rows and names of the live table, the
// LINK_TABLE file written back, and the association window (CLS_ASSOCIATION) with its work
// file LINK.SWP. What the two editors of the folder menu share lives here too: their saved
// record, the icon list and its preview, the focus rules and the drops of files.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/message_bus.h"
#include "shell/link_table.h"

inline constexpr int16_t CLS_ASSOCIATION = 285;
inline constexpr char kLinkStateName[] = "LINK.SWP";

// --- The table ------------------------------------------------------------------------------

// The first row whose pattern equals pattern byte for byte: its index with its two indexes,
// or -1.
int32_t FindAssocRow(const char* pattern, int16_t count, const AssocRow* rows, uint8_t* icon, uint8_t* program);
// Moves rows index to count - 1 down by one and clears row index (no pattern, no icon, no
// program): the new count. The caller keeps count below 64.
int16_t InsertAssocRow(int16_t index, int16_t* count, AssocRow* rows);
// Removes the row of pattern (nothing when none) and frees its icon and program names when no
// row of either table uses them any more.
void DeleteAssocRow(const char* pattern, int16_t* count, AssocRow* rows);
// An equal name among the first count slots, else the first free one among them, else a new
// slot at the end: its index, or -1 when all 64 are taken or the name has over 12 bytes.
int32_t AddIconName(const char* name);
int32_t AddAppName(const char* name);
// Empties slot i; the count stays.
void FreeIconName(int i);
void FreeAppName(int i);
// The valid rows of both tables whose icon, or program, index is i.
int16_t CountIconUsers(int i);
int16_t CountAppUsers(int i);

// Saves the live table as the whole LINK_TABLE file, which a failure leaves as it was: 0, or
// -1 after "Error" / "Cannot Write File" (also when no file is named).
int32_t WriteLinkTable();

// Empties a list or combo box and adds every name of icon directory + "*.ICO", in directory
// order: how many.
int32_t FillIconList(WindowHandle list);
// The same for the names that pattern finds (attributes 37h).
int32_t FillNameList(WindowHandle list, const std::string& pattern);

// --- What both editors share ----------------------------------------------------------------

// One editor window's state. slots are the handles of controls 1 to 8; the group-file editor
// has six and keeps its folder window in the seventh and 0 in the eighth.
struct EditorState {
  int16_t open_count;
  WindowHandle window;
  int16_t first_word;  // association: the table selector (1 directory rows, 0 file rows); else 0
  int16_t ready;       // 1 once the controls are filled; kept across a restart
  std::array<WindowHandle, 8> slots;
  WindowHandle last_lost;  // the control that last lost the focus, 0 none
  friend bool operator==(const EditorState&, const EditorState&) = default;
};

// The editors' private messages.
inline constexpr uint16_t EDITOR_FILL = 0x7000;
inline constexpr uint16_t EDITOR_PREVIEW = 0x7001;

// The work file: the open count, the window and the record, 46 bytes.
inline constexpr size_t kEditorStateSize = 46;
void EncodeEditorState(const EditorState& state, uint8_t (&image)[kEditorStateSize]);
void DecodeEditorState(const uint8_t (&image)[kEditorStateSize], EditorState* state);

// Takes down every window of the class without its MSG_DESTROY and empties the state.
void DropEditor(int16_t window_class, EditorState* state);

// Activates the open editor, or opens a new one from the state fresh: hidden, created in the
// window colour, captioned and shown. The window, or -1.
WindowHandle OpenEditor(EditorState* state, const EditorState& fresh, int16_t window_class, int16_t x, int16_t y,
                        int16_t w, int16_t h, const char* caption);
// MSG_DESTROY: the window goes and the open count falls.
void CloseEditor(EditorState* state, WindowHandle self);

// Where one control of an editor goes: relative to the window's corner (y from its bottom when
// from_bottom), with delivery of the pending events after it when drain.
struct ControlPlace {
  int16_t class_id;
  uint32_t style;
  int16_t dx, dy, w, h;
  bool from_bottom;
  bool drain;
};
// MSG_CREATE: the controls into slots in order, each in the window's colour: false when one
// cannot be made or the window went meanwhile.
bool CreateEditorControls(EditorState* state, const MessageFrame& f, std::span<const ControlPlace> places);

// Enter: the focus to the next of controls 1 to 4 (after 4, and from any other, to 1).
void FocusNextField(const EditorState& state);
// CTL_FOCUS_LOST (once ready): the control is remembered and, unless it is number keep_case,
// its text upper-cased.
void EditorFocusLost(EditorState* state, WindowHandle control, uint8_t keep_case);
// CTL_FOCUS_GAINED (once ready) by another control than the remembered one: its modified flag
// cleared; a modified remembered control 1 to 3 selects its equal item, and the icon box
// (number 3) without one is previewed.
void EditorFocusGained(const EditorState& state, WindowHandle control);

// EDITOR_PREVIEW: an icon box text that names no icon file says so ("ファイルが存在しません",
// under the window's caption) and the box is marked modified; otherwise the preview square at
// (x + 80, y + 96) is repainted.
void PreviewIcon(EditorState* state, int16_t x, int16_t y);
// Paint: the icon of the icon box's selected item at (x + 80, y + 96).
void PaintIconPreview(const EditorState& state, int16_t x, int16_t y);
// A label in the window's colours, within the paint's cells.
void PaintEditorLabel(WindowHandle window, int16_t x, int16_t y, const char* text, int count, LParam rects);

// A control's text (at most 128 bytes).
std::string ControlTextOf(WindowHandle control);

// Kinds of editors for a drop.
inline constexpr int kDropOnAssociation = 0;
inline constexpr int kDropOnGroupFile = 1;
// MSG_DROP_ITEMS from folder: the first selected item. An icon file is selected in the icon box
// (copied into the icon directory first, after asking, when it lies elsewhere); a program
// (*.EXE, *.COM, *.BAT) goes into control 4, as its name on the association window and as
// its full path on the group-file window; anything else is ignored. The answer of the copy
// question (ID_NO when it was refused), else 0.
int32_t HandleEditorDrop(EditorState* state, WindowHandle folder, int kind);

// One editor window class: its state, its controls, its work file, and what differs between
// the editors.
struct EditorKind {
  EditorState* state;
  int16_t window_class;
  std::span<const ControlPlace> controls;
  const char* work_file;
  int drop_kind;
  uint8_t keep_case;                                // the control whose text is not upper-cased
  void (*fill)(WindowHandle self);                  // EDITOR_FILL
  void (*paint)(const MessageFrame& f, WindowHandle self);
  void (*escape)(WindowHandle self);                // Esc
  void (*chosen)(WindowHandle self, uint8_t from);  // a selection in a control other than the icon box
  void (*clicked)(WindowHandle self, uint8_t from);
  bool (*restored)();  // after the state came back: false when it must not stand; null: it does
};
// The class procedure of every editor: 0 where it handles a message, 1 for the rest. A window
// other than the editor's own gets nothing done. The state is written to the work file on
// MSG_SAVE_STATE and read back on MSG_RESTORE_STATE, keeping the file; it stands when the open
// count is 0, or 1 with a live window of the class whose controls are its controls of their
// classes and a last control that is 0 or one of them. Otherwise there is no editor: the state
// is empty and a window of the class that came back is taken down.
int32_t EditorProc(const EditorKind& kind, const MessageFrame& f);

// --- The association window -----------------------------------------------------------------

// The folder menu's "関連付け": activates the window, or opens it at (112, 80), 336 by 232.
int32_t OpenAssocWindow();
int32_t AssocProc(MessageFrame frame);
// Its state (tests).
EditorState& AssocState();
// Fills the late call of OpenAssocWindow.
void InstallAssociationCalls();
