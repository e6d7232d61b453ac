// Text that controls show and hand out: drawn only inside their own cells, and copied into a
// sender's buffer within its capacity, never half a double-byte character.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/memory_manager.h"
#include "core/message_bus.h"
#include "core/text_screen.h"
#include "window/client_calls.h"

// GfxDrawText of text from pixel x on, of the whole characters that lie within the columns
// of pixels [left, right) and on the screen: those starting left of left are skipped, and the
// text ends before the first that reaches past right or leaves the row (a line feed).
void DrawTextWithin(WindowHandle window, int16_t x, int16_t y, int left, int right, const char* text,
                    TextColour colour);

// The string and its zero put at offset into the text block, which is made, or resized to
// offset + strlen + 1 bytes; that size, or -1 when it cannot be (over 65,535 bytes, or no
// memory), the block then as it was. A null text is an empty one.
int32_t PutTextAt(MemHandle* block, size_t offset, const char* text);

// At most capacity - 1 bytes of text[0, length), whole characters, and a terminator; nothing
// for a null buffer or capacity 0.
void CopyTextOut(const char* text, size_t length, char* out, size_t capacity);
