// The icon loader: 32x32 sixteen-colour icon files converted into IconImage, with the last
// sixteen conversions kept by file name.
#pragma once
#include <cstdint>

#include "core/icon_image.h"

// Byte layout of an icon file: only the pixels and the transparency mask are read, each
// 32 rows stored bottom-up; the pixels take 4 bits each, the left one in the high nibble.
inline constexpr int kIconFileReadSize = 1024;
inline constexpr int kIconFilePixels = 126;  // 32 rows of 16 bytes
inline constexpr int kIconFileMask = 638;    // 32 rows of 4 bytes, 1 = transparent

// Longest file name the loader takes, its terminating 0 not counted.
inline constexpr int kIconNameMax = 128;

// 0 when dest holds the icon of the file; -1 when the file does not open or the name is
// longer than kIconNameMax (dest untouched). A name seen before is answered from the cache
// without reading the file again.
int LoadIcon(const char* name, IconImage* dest);

// The cache as a program starts: every slot free, every counter 0.
void ResetIconCache();
