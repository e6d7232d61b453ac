// The file-operation dialogs of the folder windows: the list dialog that runs one operation
// over the selected items, and the two-field dialog that copies or renames one entry.
#pragma once
#include <cstdint>

#include "core/message_bus.h"

// The list dialog's width in characters for the widest item text (at least 40, at most 72 so
// that it stays on the screen), and its x.
int16_t FileOpDialogWidth(int widest);
int16_t FileOpDialogX(int widest);

int32_t FileOpDialogProc(MessageFrame frame);
int32_t NameOpDialogProc(MessageFrame frame);

// Each answers the dialog's result: 1 after "実 行" or Enter, 2 after another key, ID_CANCEL
// when the dialog closed otherwise or its source is gone.
int16_t DeleteFilesDialog();
int16_t CopyFilesDialog(const char* target);
int16_t MoveToDustDialog(WindowHandle window);
int16_t RestoreFromDustDialog();
int16_t MoveFilesDialog(const char* target);
int16_t CopyByNameDialog();
int16_t RenameDialog();
