// The screen saver: after [SCRSAVER] MINUTE idle minutes without a key or a mouse event, a
// black window over the whole screen with a logo bouncing across it, until the mouse moves or
// a key is pressed. One procedure serves the saver window's class and, as the newest event
// source on SVC_INPUT, watches every poll for the user's activity.
#pragma once
#include <cstdint>

#include "core/icon_image.h"
#include "core/message_bus.h"

inline constexpr int16_t CLS_SCREEN_SAVER = 287;

// Posted to the saver window by a mouse event or a key on the logo while the saver runs.
inline constexpr uint16_t SAVER_STOP = 0x7001;

// The saver window's timers: the idle time, counted in minutes, and the logo's steps.
inline constexpr uint16_t kIdleTimerId = 1;
inline constexpr uint16_t kLogoTimerId = 2;
inline constexpr uint16_t kTicksPerMinute = 600;

// The logo window and the last of its places in 8-pixel units: it bounces off the edges.
inline constexpr int16_t kLogoWidth = 264;
inline constexpr int16_t kLogoHeight = 72;
inline constexpr int16_t kLogoLastX = 47;  // 47 * 8 + 264 = 640
inline constexpr int16_t kLogoLastY = 41;  // 41 * 8 + 72 = 400

// The work file: the saver window's handle, low word first.
inline constexpr char kSaverSwapName[] = "SCRSAVER.SWP";
inline constexpr int kSaverSwapSize = 4;

struct ScreenSaverState {
  WindowHandle self;       // the saver window; 0 while there is none, and no saver runs
  int16_t minutes;         // the idle time
  int16_t minutes_left;    // of the idle time now running
  int16_t active;
  int16_t busy;            // set while the saver forwards a poll
  int16_t logo_class;      // the logo's fresh class id while it runs
  WindowHandle logo;
  int16_t x, y;            // the logo's place in 8-pixel units
  int16_t x_back, y_back;  // 1 while that coordinate decreases
};
const ScreenSaverState& ScreenSaver();

// The logo's pictures: an icon file of [SCREEN] SCRSVPATH into image, cleared first: 0 or -1.
int32_t LoadSaverIcon(const char* name, IconImage* image);

int32_t ScreenSaverProc(MessageFrame frame);
// The procedure of the logo window's fresh class.
int32_t SaverLogoProc(MessageFrame frame);
