/*
 * Runs the window that edits the desktop's colour schemes, giving each screen element a colour
 * code and each palette entry its levels. ColorEditorProc hands messages to handlers that share
 * one ColorEditorData block, kept as the window's user value. Creation loads the settings and
 * queues TOOL_BUILD, which makes the controls and queues TOOL_SHOW. A handler changes the block
 * under a LockedBlock, copies out what it needs, and refreshes labels, swatch, preview and grid
 * once the lock is gone. Level changes reach the palette at once, so closing by any way but OK
 * programs the saved levels again.
 */
#include "tools/colour_editor.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/input_service.h"
#include "core/main_loop.h"
#include "core/settings_file.h"
#include "platform/sjis.h"
#include "tools/tool_classes.h"
#include "tools/tool_window.h"
#include "window/client_calls.h"
#include "window/combo_box.h"
#include "window/control_block.h"
#include "window/dialogs.h"
#include "window/scroll_bar.h"
#include "window/tile_painters.h"
#include "window/window_ids.h"

namespace {

constexpr const char* kCaption = "カラー"_sj;
constexpr const char* kOpenFailure = "オープンできませんでした。"_sj;
constexpr const char* kRegisterFailure = "配色の登録／更新が出来ませんでした。"_sj;
constexpr const char* kDeleteFailure = "配色の削除が出来ませんでした。"_sj;
constexpr const char* kCancelQuestion = "配色に変更がありました。終了しますか。"_sj;

// Labels 6 to 9 and spinners 10 to 13 must stay consecutive and in the same order, since their
// offsets are used as numbers: spinner 12 gives 2, the green level, shown by label 8.
constexpr uint8_t kEntry = 3, kDelete = 4, kIndexLabel = 6, kIndexSpinner = 10, kBlueSpinner = 13, kDefault = 14;
constexpr uint8_t kRowBar = 15, kColumnBar = 16, kSwatch = 17, kOk = 18, kCancel = 19;
constexpr uint16_t kMessage20 = 20;  // unnamed, and left to others like MSG_SAVE_STATE
// One less than the name's array, which leaves room for the terminating zero.
constexpr uint16_t kNameMax = kSchemeNameSize - 1;

// GridCodeAt repeats this place in text cells, 168 / 8 = 21 columns and 112 / 16 = 7 rows, so a
// change here needs the same change there.
constexpr int16_t kGridX = 168, kGridY = 112, kCell = 16;
constexpr ColourCode kMarkColour = 255;

// The controls, created in this order; positions from the window's origin.
struct ControlRow {
  uint8_t number;
  int16_t class_id;
  uint32_t style;
  int16_t x, y, w, h;
  // The swatch's -1 is replaced in Build by a code from the block.
  int16_t colour;
  // Null for a control that gets no string from the table; SetUpControl or FillSchemeCombo may
  // still fill it.
  const char* text;
};
constexpr ControlRow kControls[] = {
    {kElementListNumber, CLS_LIST_BOX, WS_VISIBLE, 168, 48, 216, 48, 63, nullptr},
    {kSchemeComboNumber, CLS_COMBO_BOX, WS_VISIBLE | kComboAlwaysShown, 16, 48, 128, 64, 63, nullptr},
    {kEntry, CLS_BUTTON, WS_VISIBLE, 16, 120, 64, 16, 63, " ENTRY"},
    {kDelete, CLS_BUTTON, WS_VISIBLE, 88, 120, 64, 16, 63, "DELETE"},
    {6, CLS_LABEL, WS_VISIBLE, 320, 128, 16, 16, 0, nullptr},
    {7, CLS_LABEL, WS_VISIBLE, 336, 128, 16, 16, 51, nullptr},
    {8, CLS_LABEL, WS_VISIBLE, 352, 128, 16, 16, 51, nullptr},
    {9, CLS_LABEL, WS_VISIBLE, 368, 128, 16, 16, 51, nullptr},
    {10, CLS_VSCROLL_BAR, WS_VISIBLE, 320, 144, 16, 32, 63, nullptr},
    {11, CLS_VSCROLL_BAR, WS_VISIBLE, 336, 144, 16, 32, 63, nullptr},
    {12, CLS_VSCROLL_BAR, WS_VISIBLE, 352, 144, 16, 32, 63, nullptr},
    {13, CLS_VSCROLL_BAR, WS_VISIBLE, 368, 144, 16, 32, 63, nullptr},
    {kDefault, CLS_BUTTON, WS_VISIBLE, 320, 184, 72, 16, 63, "Default"},
    {kRowBar, CLS_VSCROLL_BAR, WS_VISIBLE, 216, 264, 16, 48, 63, nullptr},
    {kColumnBar, CLS_HSCROLL_BAR, WS_VISIBLE, 168, 296, 48, 16, 63, nullptr},
    {kSwatch, CLS_PANEL, WS_VISIBLE, 168, 264, 48, 32, -1, nullptr},  // the desktop element's code
    {kOk, CLS_BUTTON, WS_VISIBLE, 256, 288, 64, 24, 63, "  OK "},
    {kCancel, CLS_BUTTON, WS_VISIBLE, 328, 288, 64, 24, 63, "CANCEL"},
    // The preview, front to back: the repaint gives shared cells to the earlier control.
    {20, CLS_LABEL, WS_VISIBLE, 56, 240, 72, 16, 63, "テキスト"_sj},
    {21, CLS_PANEL, WS_VISIBLE, 56, 208, 80, 16, 63, nullptr},
    {22, CLS_PANEL, WS_VISIBLE, 56, 224, 80, 64, 63, nullptr},
    {23, CLS_PANEL, WS_VISIBLE, 48, 208, 96, 88, 63, nullptr},
    {24, CLS_PANEL, WS_VISIBLE, 40, 192, 80, 16, 63, nullptr},
    {25, CLS_PANEL, WS_VISIBLE, 40, 208, 80, 64, 63, nullptr},
    {26, CLS_PANEL, WS_VISIBLE, 32, 192, 96, 88, 63, nullptr},
    {27, CLS_LABEL, WS_VISIBLE, 16, 160, 72, 16, 63, "メニュー"_sj},
    {28, CLS_PANEL, WS_VISIBLE, 16, 160, 144, 16, 63, nullptr},
    {29, CLS_PANEL, WS_VISIBLE, 16, 160, 144, 144, 63, nullptr},
};

// The element each preview control shows; a click on it selects that element, but for the
// inactive window's client, which only repeats the base window.
struct PreviewRow {
  uint8_t number;
  // An index into the block's codes, and also the row of the same element in the element list.
  int16_t element;
  bool selects;
};
constexpr PreviewRow kPreview[] = {
    {20, 2, true}, {21, 5, true}, {22, 1, true}, {23, 3, true}, {24, 6, true},
    {25, 1, false}, {26, 4, true}, {27, 8, true}, {28, 7, true}, {29, 0, true},
};

// The order is fixed by the codes: a row picked in the list is used directly as the element index,
// so a name moved here would recolour another element.
constexpr const char* kElementNames[kRoleCount] = {
    "デスクトップ"_sj,           "ベースウィンドウ"_sj,       "ウィンドウテキスト"_sj,
    "アクティブフレーム"_sj,     "非アクティブフレーム"_sj,   "アクティブタイトルバー"_sj,
    "非アクティブタイトルバー"_sj, "メニューバー"_sj,           "メニューバーテキスト"_sj,
};

// A control's handle is made from its number and its class, so the class is looked up in the
// table. A number without a row gives kFailed.
WindowHandle Control(WindowHandle self, uint8_t number) {
  for (const ControlRow& row : kControls)
    if (row.number == number) return MakeControlHandle(self, number, row.class_id);
  return kFailed;
}

// The combo box and its parts share one number and differ by class: CLS_EDIT_FIELD is the name
// field, CLS_LIST_BOX the list of schemes.
WindowHandle ComboPart(WindowHandle self, int16_t class_id) {
  return MakeControlHandle(self, kSchemeComboNumber, class_id);
}

// The rectangle starts as zeros, so the origin is 0, 0 if the call leaves it unfilled.
void Origin(WindowHandle self, int16_t* x, int16_t* y) {
  int16_t rect[4] = {0, 0, 0, 0};
  GetWindowRect(self, rect);
  *x = rect[0];
  *y = rect[1];
}

void SetNumber(WindowHandle self, uint8_t number, const char* format, int value) {
  char text[8];
  std::snprintf(text, sizeof text, format, value);
  SetControlText(Control(self, number), text);
}

// The row marked in a list box, or -1.
int MarkedRow(WindowHandle list) {
  // The -1 values survive if the list fills nothing in, and then read as no mark. Otherwise the
  // second value is the row's top in pixels: 32 / 16 is row 2.
  int16_t rect[4] = {-1, -1, -1, -1};
  SendMessage(list, CTL_GET_SELECTION, 0, PtrToLParam(rect));
  return rect[1] < 0 ? -1 : rect[1] / kCell;
}

void MarkRow(WindowHandle list, int row) {
  // The reverse of MarkedRow: row 3 is sent as a top of 48 and a height of 16.
  const int16_t rect[4] = {0, static_cast<int16_t>(row * kCell), 0, kCell};
  SendMessage(list, CTL_SET_SELECTION, 0, PtrToLParam(rect));
}

// The position counts along the rows, row * kGridSide + column, and is -1 for a code the grid
// doesn't hold.
int GridIndexOf(ColourCode code) {
  const auto it = std::find(ColorEditorGrid.begin(), ColorEditorGrid.end(), code);
  return it == ColorEditorGrid.end() ? -1 : static_cast<int>(it - ColorEditorGrid.begin());
}

void InvalidateGridCell(WindowHandle self, int16_t code) {
  const int at = GridIndexOf(static_cast<ColourCode>(code));
  // A scheme may hold a code that is not in the grid; it has no cell, so there is nothing to
  // redraw.
  if (at < 0) return;
  int16_t x = 0, y = 0;
  Origin(self, &x, &y);
  // The area is given from the screen's origin, hence the window's origin added. With nine cells a
  // side, position 11 is column 2 of row 1, at x + 200, y + 128.
  InvalidateWindow(self, static_cast<int16_t>(x + kGridX + kCell * (at % kGridSide)),
                   static_cast<int16_t>(y + kGridY + kCell * (at / kGridSide)), kCell, kCell);
}

void ColourPreview(WindowHandle self, const PreviewRow& row, int16_t code) {
  // The labels' text stays black; the inactive client takes the base window's code whole.
  SetWindowColours(Control(self, row.number), row.number == 25 ? code : 0, code);
}

void ColourElement(WindowHandle self, int element, int16_t code) {
  // The search goes on after a match because an element may have two controls: the base window,
  // element 1, colours both 22 and 25.
  for (const PreviewRow& row : kPreview)
    if (row.element == element) ColourPreview(self, row, code);
}

void ColourAllPreview(WindowHandle self, const ColourRoles& codes) {
  for (const PreviewRow& row : kPreview) ColourPreview(self, row, codes[row.element]);
}

void ColourSwatch(WindowHandle self, int16_t code) { SetWindowColours(Control(self, kSwatch), 0, code); }

// Label 6 in the index's own colour, labels 7 to 9 with its levels.
void RefreshIndexLabels(WindowHandle self, int index, const SchemeLevels& levels) {
  // Text and ground get the same code, so the label reads as a plain patch of colour and its digit
  // doesn't show.
  const ColourCode solid = SolidCode(index);
  SetWindowColours(Control(self, kIndexLabel), solid, solid);
  // Hexadecimal keeps a level of 0 to 15 to one digit: 10 is shown as A.
  SetNumber(self, 7, "%X", levels.red[index]);
  SetNumber(self, 8, "%X", levels.green[index]);
  SetNumber(self, 9, "%X", levels.blue[index]);
}

// The current element takes code: the grid's mark, the swatch and its preview follow.
void SetElementCode(WindowHandle self, ColourCode code) {
  int16_t old = 0, element = 0;
  {
    LockedBlock<ColorEditorData> d(self);
    // An unchanged code ends here, which spares the redraw when a scroll bar is already at the end
    // of the grid.
    if (!d || d->code == code) return;
    old = d->code;
    element = d->element;
    d->codes[element] = code;
    d->code = code;
  }
  // Paint draws the mark from the block's code, so the block is changed first. Both cells are then
  // redrawn, the old one to lose its mark and the new one to get it.
  InvalidateGridCell(self, old);
  InvalidateGridCell(self, code);
  ColourSwatch(self, code);
  ColourElement(self, element, code);
}

// Element becomes the current one, with its code; the grid's mark and the swatch follow.
void SelectElement(WindowHandle self, int element) {
  // The mark in the element list is not touched: a choice in the list has already moved it, and
  // OnClicked moves it itself before calling here.
  int16_t old = 0, code = 0;
  {
    LockedBlock<ColorEditorData> d(self);
    if (!d) return;
    old = d->code;
    d->element = static_cast<int16_t>(element);
    code = d->code = d->codes[element];
  }
  ColourSwatch(self, code);
  InvalidateGridCell(self, old);
  InvalidateGridCell(self, code);
}

std::string ComboText(WindowHandle self) {
  // Starts empty, so a read that fills in nothing gives an empty name. A longer text is cut to the
  // buffer.
  char name[kItemTextSize] = "";
  GetControlText(ComboPart(self, CLS_COMBO_BOX), name, sizeof name);
  return name;
}

int32_t OnCreate(WindowHandle self) {
  const MemHandle block = AllocHandle(sizeof(ColorEditorData), 0);
  ColorEditorData* d = block == kNoHandle ? nullptr : LockHandleAs<ColorEditorData>(block);
  bool loaded = false;
  if (d) {
    *d = ColorEditorData{};
    d->self = self;
    d->schemes = kNoHandle;
    d->current = -1;
    // The schemes are read from the loaded file, so the second call runs only if the first
    // succeeded. The file is freed in either case.
    loaded = LoadIniFile(kIniFileName, nullptr) == 0 && LoadColorSchemes(d) == 0;
    FreeIniFile();
    UnlockHandle(block);
  }
  if (!loaded) {
    FreeHandle(block);
    ShowToolFailure(kCaption, kOpenFailure);
    return kFailed;
  }
  // From here LockedBlock can find the block. The controls wait for a queued TOOL_BUILD, so they
  // are made after creation has returned.
  SetWindowData(self, block);
  QueueMessage(self, TOOL_BUILD, 0, 0);
  return kDone;
}

// The element names, the first marked.
void FillElementList(WindowHandle list) {
  for (const char* name : kElementNames) AddControlString(list, name);
  MarkRow(list, 0);
}

// The scheme names in block order, the current one shown and marked.
void FillSchemeCombo(WindowHandle self) {
  // The names are copied out first, so that neither the scheme block nor the instance block is
  // locked while the controls are sent their strings.
  std::vector<std::string> names;
  int current = -1;
  if (LockedBlock<ColorEditorData> d(self); d) {
    current = d->current;
    if (const auto* schemes = d->schemes == kNoHandle ? nullptr : LockHandleAs<ColorScheme>(d->schemes)) {
      for (int i = 0; i < d->count; ++i) names.emplace_back(schemes[i].name);
      UnlockHandle(d->schemes);
    }
  }
  const WindowHandle combo = ComboPart(self, CLS_COMBO_BOX);
  const uint16_t max = kNameMax;
  SendMessage(ComboPart(self, CLS_EDIT_FIELD), CTL_SET_MAX_LENGTH, 0, PtrToLParam(&max));
  for (const std::string& name : names) AddControlString(combo, name.c_str());
  // With no current scheme, or one outside the list, the names stay in the list but none is shown
  // or marked.
  if (current < 0 || current >= static_cast<int>(names.size())) return;
  SetControlText(combo, names[static_cast<size_t>(current)].c_str());
  MarkRow(combo, current);
}

// What spinner kIndexSpinner + which steps and label kIndexLabel + which shows: the index, then
// the red, green and blue levels of the entry at the index.
int16_t& SpunValue(ColorEditorData& d, int which) {
  // The reference points into the block and is good only while that block is locked. The index
  // must be 0 to 15, and a level is that of the entry at the index when the call is made.
  switch (which) {
    case 0:
      return d.index;
    case 1:
      return d.levels.red[d.index];
    case 2:
      return d.levels.green[d.index];
    default:
      return d.levels.blue[d.index];
  }
}

// What a control needs once made: items, first texts, spinner positions.
void SetUpControl(WindowHandle self, const ControlRow& row, WindowHandle control, ColorEditorData& d) {
  // The combo box is not filled here, because its parts don't exist yet; Build does that after the
  // messages have been drained.
  if (row.number == kElementListNumber) FillElementList(control);
  if (row.number >= kIndexLabel && row.number < kIndexLabel + 4)
    SetNumber(self, row.number, "%d", SpunValue(d, row.number - kIndexLabel));
  // The bars' arrows step only away from position 0 and the end.
  if (row.class_id == CLS_VSCROLL_BAR || row.class_id == CLS_HSCROLL_BAR) SetScrollPos(control, 1);
}

// A copy of the instance, when the window still has one.
bool Snapshot(WindowHandle self, ColorEditorData* out) {
  // The copy carries the scheme block's handle but doesn't own it: Destroy frees that handle
  // through the instance itself.
  LockedBlock<ColorEditorData> d(self);
  if (d) *out = *d;
  return static_cast<bool>(d);
}

int32_t Build(const MessageFrame& f, WindowHandle self) {
  ColorEditorData d{};
  if (!Snapshot(self, &d)) return kFailed;
  for (const ControlRow& row : kControls) {
    // The swatch starts with the code of element 0, the row that FillElementList marks.
    const int16_t colour = row.number == kSwatch ? d.codes[0] : row.colour;
    const WindowHandle control = CreateWindow(row.class_id, row.style, static_cast<int16_t>(f.a + row.x),
                                              static_cast<int16_t>(f.b + row.y), row.w, row.h, colour, row.number, self);
    if (control == kFailed) {
      FailToolBuild(self, kCaption, kOpenFailure);
      return kDone;
    }
    if (row.text) AddControlString(control, row.text);
    SetUpControl(self, row, control, d);
    if (row.number != kSchemeComboNumber) continue;
    // The combo box makes its parts from posted messages. Anything may run meanwhile, this
    // window's end included, so it must still stand before the build goes on.
    if (!DrainAndStillLives(self, CLS_TOOL_COLOR) || !Snapshot(self, &d)) return kDone;
    // The name field and the list now exist, so the length limit and the names have somewhere to
    // go. The snapshot was taken again because the drained messages may have changed the instance.
    FillSchemeCombo(self);
  }
  // The preview controls were made with the table's plain colours and take the scheme's codes
  // here, before the window is shown.
  ColourAllPreview(self, d.codes);
  QueueMessage(self, TOOL_SHOW, 0, 0);
  return kDone;
}

int32_t Paint(const MessageFrame& f, WindowHandle self) {
  const auto* list = LParamToPtr<const PixelRect>(f.lparam);
  const int n = f.wparam;
  // Stays -1 without a block, which matches no code, so the grid is then drawn without a mark.
  int current = -1;
  if (LockedBlock<ColorEditorData> d(self); d) current = d->code;
  const int16_t x = f.a, y = f.b;
  for (int i = 0; i < kGridSide * kGridSide; ++i) {
    const ColourCode code = ColorEditorGrid[static_cast<size_t>(i)];
    const auto cx = static_cast<int16_t>(x + kGridX + kCell * (i % kGridSide));
    const auto cy = static_cast<int16_t>(y + kGridY + kCell * (i / kGridSide));
    // The square is one double-width character and the blank two single ones, so both fill the 16
    // pixels of a cell. Blanks have text and ground in the cell's own code.
    if (code == current)
      PaintText(self, cx, cy, "□"_sj, kMarkColour, code, n, list);
    else
      PaintText(self, cx, cy, "  ", code, code, n, list);
  }
  PaintText(self, static_cast<int16_t>(x + 16), static_cast<int16_t>(y + 24), "配色指定"_sj, 252, 51, n, list);
  PaintText(self, static_cast<int16_t>(x + 224), static_cast<int16_t>(y + 24), "指定エリア"_sj, 252, 51, n, list);
  const int16_t ty = static_cast<int16_t>(y + 112);
  PaintText(self, static_cast<int16_t>(x + 320), ty, "No", 255, 51, n, list);
  PaintText(self, static_cast<int16_t>(x + 336), ty, "赤"_sj, 204, 51, n, list);
  PaintText(self, static_cast<int16_t>(x + 352), ty, "緑"_sj, 240, 51, n, list);
  PaintText(self, static_cast<int16_t>(x + 368), ty, "青"_sj, 195, 51, n, list);
  return kDone;
}

int32_t OnMouse(const MessageFrame& f, WindowHandle self) {
  // The high byte of wparam is the mouse event; releases and moves are ignored. Below, the high
  // word of lparam is the pointer's x and the low word its y.
  if (f.wparam >> 8 != MOUSE_DOWN) return kDone;
  const std::optional<ColourCode> code =
      GridCodeAt(f.a, f.b, static_cast<int16_t>(HiWord(f.lparam)), static_cast<int16_t>(LoWord(f.lparam)));
  if (code) SetElementCode(self, *code);
  return kDone;
}

// A spinner's step: the index, or a level of the entry at the index.
void Spin(WindowHandle self, uint8_t number, uint8_t code) {
  int value = 0, index = 0, old_index = 0;
  SchemeLevels levels{};
  {
    LockedBlock<ColorEditorData> d(self);
    if (!d) return;
    old_index = d->index;
    int16_t& spun = SpunValue(*d, number - kIndexSpinner);
    // The back arrow raises the value and the forward arrow lowers it, within 0 to 15: at 15 a
    // further step up leaves 15.
    if (code == kScrollBack && spun < 15) ++spun;
    if (code == kScrollForward && spun > 0) --spun;
    // The screen shows the new level at once. After a step of the index this programs the newly
    // chosen entry with the levels it already has.
    ProgramLevel(d->levels, d->index);
    value = spun;
    index = d->index;
    levels = d->levels;
  }
  SetNumber(self, static_cast<uint8_t>(kIndexLabel + number - kIndexSpinner), "%X", value);
  // Another index means another entry, so the three level labels and the colour of label 6 are out
  // of date too.
  if (index != old_index) RefreshIndexLabels(self, index, levels);
}

int32_t OnScroll(const MessageFrame& f, WindowHandle self) {
  // The high byte of wparam is the bar's number and the low byte the arrow used.
  const auto number = static_cast<uint8_t>(f.wparam >> 8);
  const auto code = static_cast<uint8_t>(f.wparam & 0xFF);
  if (number >= kIndexSpinner && number <= kBlueSpinner) {
    Spin(self, number, code);
  } else if (number == kRowBar || number == kColumnBar) {
    int16_t current = 0;
    // The lock ends with this statement, before SetElementCode takes its own.
    if (LockedBlock<ColorEditorData> d(self); d)
      current = d->code;
    else
      return kDone;
    SetElementCode(self, StepGridCode(number, static_cast<ColourCode>(current), code));
  }
  return kDone;
}

// A scheme chosen in the combo box's list becomes the one edited.
void ChooseScheme(WindowHandle self) {
  const int row = MarkedRow(ComboPart(self, CLS_LIST_BOX));
  int16_t old = 0, code = 0;
  int index = 0;
  SchemeLevels levels{};
  ColourRoles codes{};
  {
    LockedBlock<ColorEditorData> d(self);
    // No marked row, or one past the schemes in the block, leaves the edited scheme as it is.
    if (!d || row < 0 || row >= d->count) return;
    // The old code is kept before the scheme is applied, or the cell that still shows the mark
    // could not be found for its redraw. The selected element now takes its code from the new
    // scheme.
    old = d->code;
    ApplyColorScheme(&*d, row);
    code = d->code = d->codes[d->element];
    index = d->index;
    levels = d->levels;
    codes = d->codes;
  }
  RefreshIndexLabels(self, index, levels);
  ColourSwatch(self, code);
  ColourAllPreview(self, codes);
  InvalidateGridCell(self, old);
  InvalidateGridCell(self, code);
}

int32_t OnSelection(const MessageFrame& f, WindowHandle self) {
  const uint8_t number = ControlNumberOf(f.lparam);
  if (number == kSchemeComboNumber) {
    ChooseScheme(self);
  } else if (number == kElementListNumber) {
    const int row = MarkedRow(Control(self, kElementListNumber));
    // The bound protects the codes array, which the row indexes directly.
    if (row >= 0 && row < kRoleCount) SelectElement(self, row);
  }
  return kDone;
}

void ShowBox(const char* text) { MessageBox(kCaption, text, nullptr, 0, 0); }

void Entry(WindowHandle self) {
  const std::string name = ComboText(self);
  // Starts as a failure, so a missing block is reported like a refused entry. The box comes after
  // the lock has ended, since it polls events and other handlers may then need the block.
  int32_t answer = kFailed;
  if (LockedBlock<ColorEditorData> d(self); d) answer = RegisterColorScheme(&*d, name);
  if (answer != kDone) ShowBox(kRegisterFailure);
}

void Delete(WindowHandle self) {
  const std::string name = ComboText(self);
  int32_t answer = kFailed;
  if (LockedBlock<ColorEditorData> d(self); d) answer = DeleteColorScheme(&*d, name);
  if (answer != kDone) ShowBox(kDeleteFailure);
}

void Default(WindowHandle self) {
  int index = 0;
  // Only the levels return to the built-in ones; the codes of the elements and the index stay, so
  // the preview and the grid need no new codes.
  SchemeLevels levels = BuiltinLevels();
  {
    LockedBlock<ColorEditorData> d(self);
    if (!d) return;
    d->levels = levels;
    ProgramLevels(levels);
    index = d->index;
  }
  RefreshIndexLabels(self, index, levels);
}

void Ok(WindowHandle self) {
  const std::string name = ComboText(self);
  // A name that would break the file is refused, and the file stays as it was.
  if (!name.empty() && !IsValidSchemeName(name)) {
    ShowBox(kRegisterFailure);
    return;
  }
  int32_t registered = kFailed;
  if (LockedBlock<ColorEditorData> d(self); d) registered = RegisterColorScheme(&*d, name);
  // A refusal at this point is only reported: the saving, the notice and the closing still follow.
  if (registered != kDone) ShowBox(kRegisterFailure);
  // The box and the cache's own box poll events: the window is looked for again after each.
  if (!WindowLives(self, CLS_TOOL_COLOR)) return;
  // The settings must be loaded while the schemes are written, and are freed afterwards whether or
  // not the load succeeded.
  const bool loaded = LoadIniFile(kIniFileName, nullptr) == 0;
  {
    LockedBlock<ColorEditorData> d(self);
    if (d && loaded) SaveColorSchemes(&*d, name);
    // Tells Destroy to leave the edited levels on the screen instead of programming the saved
    // ones.
    if (d) d->saved_by_ok = 1;
  }
  FreeIniFile();
  if (!WindowLives(self, CLS_TOOL_COLOR)) return;
  // Unlocked, and not yet told to close: the change delivers every pending event first.
  SendToClass(SVC_WINDOW, 0, WND_SETTINGS_CHANGED, 0, 0, 0, 0, 0, 0, 0);
  // Closing is queued, not done here, because this handler is still running for the window.
  if (WindowLives(self, CLS_TOOL_COLOR)) QueueMessage(self, MSG_DESTROY, 255, 0);
}

void Cancel(WindowHandle self) {
  bool modified = false;
  if (LockedBlock<ColorEditorData> d(self); d)
    modified = d->modified != 0;
  else
    return;
  // Any answer but yes keeps the editor open with its changes. The first lock has ended by now, so
  // the block isn't held while the question waits.
  if (modified && MessageBox(kCaption, kCancelQuestion, nullptr, 0, MB_YES | MB_NO) != ID_YES) return;
  // The question polled events: the window is looked for again.
  LockedBlock<ColorEditorData> d(self);
  if (!d || !WindowLives(self, CLS_TOOL_COLOR)) return;
  // Cleared so that a second CANCEL, handled before the queued destroy message, doesn't ask again.
  d->modified = 0;
  ProgramLevels(d->saved);
  QueueMessage(self, MSG_DESTROY, 255, 0);
}

int32_t OnClicked(const MessageFrame& f, WindowHandle self) {
  const uint8_t number = ControlNumberOf(f.lparam);
  switch (number) {
    case kEntry:
      Entry(self);
      return kDone;
    case kDelete:
      Delete(self);
      return kDone;
    case kDefault:
      Default(self);
      return kDone;
    case kOk:
      Ok(self);
      return kDone;
    case kCancel:
      Cancel(self);
      return kDone;
    default:
      break;
  }
  // A click on the preview acts like a choice in the element list, whose mark is moved to match:
  // control 26 is element 4, so row 4 is marked. Control 25 selects nothing.
  for (const PreviewRow& row : kPreview) {
    if (row.number != number || !row.selects) continue;
    const WindowHandle list = Control(self, kElementListNumber);
    MarkRow(list, row.element);
    InvalidateWindow(list, 0, 0, 0, 0);
    SelectElement(self, row.element);
  }
  return kDone;
}

// Whatever closes the editor but OK leaves the screen with the palette the file holds.
void Destroy(WindowHandle self) {
  if (LockedBlock<ColorEditorData> d(self); d) {
    // The scheme block's handle is kept in the instance block, so it must be freed while that
    // block can still be read.
    if (d->schemes != kNoHandle) FreeHandle(d->schemes);
    if (!d->saved_by_ok) ProgramLevels(d->saved);
  }
  FreeControlBlock(self, kNoHandle);
  DestroyWindow(self);
}

}  // namespace

// Turns a pointer position into the code of the grid cell under it, or nothing outside the grid; x
// and y are the window's origin.
std::optional<ColourCode> GridCodeAt(int x, int y, int px, int py) {
  const int k = px / 8 - x / 8, b = py / 16 - y / 16;
  // Columns 21 to 38 and rows 7 to 15 are the grid, each cell two columns wide. With the window at
  // 0, 0, a click at 200, 130 gives column 25 and row 8, which is cell 2 of grid row 1.
  if (k <= 20 || k >= 39 || b <= 6 || b >= 16) return std::nullopt;
  return ColorEditorGrid[static_cast<size_t>((b - 7) * kGridSide + (k - 21) / 2)];
}

ColourCode StepGridCode(uint8_t control, ColourCode code, uint8_t scroll_code) {
  // A code that isn't in the grid steps as if it stood in the first cell.
  const int at = std::max(GridIndexOf(code), 0);
  const int r = at / kGridSide, c = at % kGridSide;
  // The row bar walks down the columns, the column bar along the rows.
  const bool by_row = control == kRowBar;
  // For the row bar, cells are counted down the columns. With nine a side, row 8 of column 2 is
  // 26; one step forward is 27, which turns back into cell 3, the top of column 3.
  const int order = by_row ? c * kGridSide + r : at;
  int next = order;
  if (scroll_code & kScrollBack)
    next = std::max(order - 1, 0);
  else if (scroll_code & kScrollForward)
    next = std::min(order + 1, kGridSide * kGridSide - 1);
  // At either end the code comes back unchanged, even one that isn't in the grid, and
  // SetElementCode then does nothing.
  if (next == order) return code;
  const int cell = by_row ? (next % kGridSide) * kGridSide + next / kGridSide : next;
  return ColorEditorGrid[static_cast<size_t>(cell)];
}

int32_t ColorEditorProc(MessageFrame f) {
  // Without an instance there is no window and no block, so the message is answered before any
  // handler could look for them.
  if (f.instance == 0) return f.message == MSG_SAVE_STATE || f.message == kMessage20 ? kPassOn : kDone;
  const WindowHandle self = SelfOf(f);
  switch (f.message) {
    case MSG_CREATE:
      return OnCreate(self);
    case TOOL_BUILD:
      return Build(f, self);
    case TOOL_SHOW:
      ShowWindow(self);
      // The window appears once its controls are made, and CANCEL is the one activated first.
      ActivateWindow(Control(self, kCancel));
      return kDone;
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      return Paint(f, self);
    case MSG_MOUSE:
      return OnMouse(f, self);
    case MSG_KEY:
      return f.wparam == kHelpKey ? OpenToolHelp("color.hlp") : kDone;
    case MSG_DESTROY:
      Destroy(self);
      return kDone;
    case MSG_SCROLL:
    case MSG_SCROLL_NOTIFY:
      return OnScroll(f, self);
    case CTL_SELECTION_CHANGED:
      return OnSelection(f, self);
    case CTL_CLICKED:
      return OnClicked(f, self);
    case MSG_SAVE_STATE:
    case kMessage20:
      return kPassOn;
    case MENU_SHORTCUT:
      // No key of its own: the frame then offers the key to the menu bar, and HELP comes here.
      return kPassOn;
    default:
      return kDone;
  }
}
