// The openers of the tool windows: each creates its tool's window hidden (the tool shows
// itself once its controls stand) and keeps no handle; a refused creation is silent, since
// the tool has shown its own box. Menu rows reach them through their late-call ids.
#pragma once
#include <cstdint>
#include <span>

void OpenSystemInfo();
void OpenDriveInfo();
void OpenMenuEditor();
void OpenKeyEditor();
void OpenControlPanel();
void OpenCalculator();
void OpenCalendar();
void OpenStartupEnv();

// The longest path the browser is opened on.
inline constexpr size_t kHelpPathMax = 128;

// A browser window on path. A longer path than kHelpPathMax opens nothing and shows the
// browser's own failure box: a cut path would name another file.
void OpenHelpBrowser(const char* path);

// Puts the openers and OpenHelpBrowser behind their late-call ids.
void InstallOpenerCalls();
