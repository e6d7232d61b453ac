// The text browser: the read-only viewer of help files and of any text file a folder hands
// it, up to sixteen at once. A browser indexes its file once, keeps one block of it in
// memory and its window's text as formatted display rows on the text screen, which it
// scrolls and repaints row by row; keys move, search and place it, and "E" starts the
// editor on the shown file.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/message_bus.h"

// Posted by each activation: has the file changed since it was opened?
inline constexpr uint16_t BROWSER_RECHECK = 0x7001;

inline constexpr int kBrowserSlots = 16;

// The browsers' work file: sixteen window handles, low word first (0 a free slot), the
// shared search string as held (129 bytes) and the four text colours.
inline constexpr char kBrowserSwapName[] = "BRZ.SWP";
inline constexpr size_t kBrowserSwapSize = 201;
inline constexpr size_t kBrowserSwapSearchAt = 64;
inline constexpr size_t kBrowserSwapColoursAt = 193;

int32_t BrowserProc(MessageFrame frame);
