#include "shell/screen_saver.h"

#include <cstdio>
#include <iterator>

#include "core/device_layer.h"
#include "core/graphics.h"
#include "core/main_loop.h"
#include "core/path_helpers.h"
#include "core/settings_file.h"
#include "platform/dos.h"
#include "window/client_calls.h"
#include "window/control_block.h"
#include "window/delivery.h"
#include "window/tile_painters.h"
#include "window/window_ids.h"

namespace {

constexpr uint32_t kLogoStyle = WS_OWN_FRAME | WS_NO_RESIZE;
constexpr int16_t kSecondRowY = 40;
// Kept below the int16 idle time's limit.
constexpr int32_t kMostMinutes = 32767;

// The logo: "VELMOR SHELL" above "VER 2.00", one file a letter; the doubled letters of each
// row are one file drawn twice.
constexpr const char* kLogoFiles[] = {
    "LOGO01.ICO", "LOGO02.ICO", "LOGO03.ICO", "LOGO04.ICO", "LOGO05.ICO", "LOGO06.ICO", "LOGO07.ICO", "LOGO08.ICO",
    "LOGO09.ICO", "LOGO10.ICO", "LOGO11.ICO", "LOGO12.ICO", "LOGO13.ICO", "LOGO14.ICO", "LOGO15.ICO", "LOGO16.ICO",
};
struct LogoPlace {
  uint8_t file;
  int16_t x, y;  // in the logo window
};
constexpr LogoPlace kLogoPlaces[] = {
    {0, 0, 0},     {1, 24, 0},    {2, 48, 0},    {3, 72, 0},    {4, 96, 0},    {5, 112, 0},
    {6, 160, 0},   {7, 184, 0},   {8, 208, 0},   {9, 224, 0},   {9, 240, 0},   {10, 64, kSecondRowY},
    {11, 80, kSecondRowY},  {12, 96, kSecondRowY},  {13, 120, kSecondRowY}, {14, 136, kSecondRowY},
    {15, 144, kSecondRowY}, {15, 160, kSecondRowY},
};

ScreenSaverState g_saver;

// [SCRSAVER] MINUTE: its leading decimal digits. Missing, none, or 0 is one minute: an idle
// time of no ticks would blank the screen at once and again after every stop.
int16_t ReadMinutes() {
  char value[kIniPathSize] = "";
  if (ReadIniValue("SCRSAVER", "MINUTE", value, sizeof value) != 0) return 1;
  int32_t minutes = 0;
  for (const char* p = value; *p >= '0' && *p <= '9'; ++p)
    if ((minutes = minutes * 10 + (*p - '0')) > kMostMinutes) minutes = kMostMinutes;
  return static_cast<int16_t>(minutes > 0 ? minutes : 1);
}

// The idle time starts over. AddTimer counts 16-bit ticks, so the minutes are counted one
// timer period at a time.
void ArmIdleTimer() {
  if (!g_saver.self) return;
  RemoveTimer(g_saver.self, kIdleTimerId);
  g_saver.minutes_left = g_saver.minutes;
  AddTimer(g_saver.self, kIdleTimerId, kTicksPerMinute);
}

// The logo's class and its hidden window come first: without either the screen stays as it
// is and the saver tries again after another idle time.
void Start() {
  const int32_t logo_class = RegisterClassProc(-1, -1, SaverLogoProc);
  if (logo_class == kFailed) {
    ArmIdleTimer();
    return;
  }
  int16_t text = 0, background = 0;
  GetWindowColours(g_saver.self, &text, &background);
  const WindowHandle logo =
      CreateWindow(static_cast<int16_t>(logo_class), kLogoStyle, static_cast<int16_t>(g_saver.x * 8),
                   static_cast<int16_t>(g_saver.y * 8), kLogoWidth, kLogoHeight, background, 0, 0);
  if (logo == kFailed) {
    UnregisterClassProc(static_cast<int16_t>(logo_class));
    ArmIdleTimer();
    return;
  }
  g_saver.active = 1;
  g_saver.logo_class = static_cast<int16_t>(logo_class);
  g_saver.logo = logo;
  ShowWindow(g_saver.self);
  RepaintScreen();
  AddTimer(g_saver.self, kLogoTimerId, 1);
  ShowWindow(logo);
  LockMenuBar(1);
}

// One 8-pixel step; the direction turns at either end.
void Step(int16_t* v, int16_t* back, int16_t last) {
  *v = static_cast<int16_t>(*v + (*back ? -1 : 1));
  if (*v >= last) *back = 1;
  if (*v <= 0) *back = 0;
}

void MoveLogo() {
  Step(&g_saver.y, &g_saver.y_back, kLogoLastY);
  Step(&g_saver.x, &g_saver.x_back, kLogoLastX);
  MoveWindow(g_saver.logo, static_cast<int16_t>(g_saver.x * 8), static_cast<int16_t>(g_saver.y * 8), kLogoWidth,
             kLogoHeight);
  AddTimer(g_saver.self, kLogoTimerId, 1);
}

// A second stop (a key on the logo and a mouse move in one turn) finds nothing to undo.
void Stop() {
  if (!g_saver.active) return;
  RemoveTimer(g_saver.self, kLogoTimerId);
  DestroyWindow(g_saver.logo);
  UnregisterClassProc(g_saver.logo_class);
  HideWindow(g_saver.self);
  ArmIdleTimer();
  g_saver.active = 0;
  g_saver.logo = 0;
  g_saver.logo_class = 0;
  LockMenuBar(0);
}

void OnTimer(WindowHandle self, uint16_t id) {
  RemoveTimer(self, id);
  if (self != g_saver.self) return;
  if (id == kIdleTimerId && !g_saver.active) {
    if (--g_saver.minutes_left > 0)
      AddTimer(self, kIdleTimerId, kTicksPerMinute);
    else
      Start();
  } else if (id == kLogoTimerId && g_saver.active) {
    MoveLogo();
  }
}

// Every poll is asked of the older sources first: the same poll goes through SVC_INPUT again,
// and while it does the busy flag lets it pass this source. A key or a mouse event is the
// user's; nothing else counts.
int32_t WatchPoll(const MessageFrame& f) {
  if (g_saver.busy) return kPassOn;
  g_saver.busy = 1;
  const int32_t answer = SendToClass(SVC_INPUT, f.instance, EVT_GET, 0, 0, 0, 0, 0, 0, f.lparam);
  g_saver.busy = 0;
  const auto* event = LParamToPtr<const EventRecord>(f.lparam);
  if (answer != kDone || !event) return kPassOn;
  if (!g_saver.active) {
    if (event->message == MSG_KEY || event->message == MSG_MOUSE) ArmIdleTimer();
  } else if (event->message == MSG_MOUSE) {
    QueueMessage(g_saver.self, SAVER_STOP, 0, 0);
  }
  return kDone;
}

void OnWindowCreated(WindowHandle self) {
  g_saver = ScreenSaverState{};
  g_saver.self = self;
  g_saver.minutes = ReadMinutes();
  ArmIdleTimer();
}

int32_t SaveState() {
  const int fd = CreateWorkFile(kSaverSwapName);
  if (fd < 0) return kDone;
  const auto h = static_cast<uint32_t>(g_saver.self);
  const uint8_t image[kSaverSwapSize] = {static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8),
                                         static_cast<uint8_t>(h >> 16), static_cast<uint8_t>(h >> 24)};
  uint16_t written = 0;
  dos::Write(static_cast<uint16_t>(fd), image, sizeof image, &written);
  dos::Close(static_cast<uint16_t>(fd));
  return kDone;
}

// The saved handle, when the file holds one that still names the saver window; 0 otherwise,
// and then there is no saver until the next fresh start.
WindowHandle ReadSavedHandle() {
  uint8_t image[kSaverSwapSize];
  if (ReadWorkFile(kSaverSwapName, image, sizeof image, true) != kSaverSwapSize) return 0;
  const auto handle = static_cast<WindowHandle>(image[0] | image[1] << 8 | image[2] << 16 |
                                                static_cast<uint32_t>(image[3]) << 24);
  return WindowLives(handle, CLS_SCREEN_SAVER) ? handle : 0;
}

int32_t RestoreState() {
  g_saver = ScreenSaverState{};
  g_saver.self = ReadSavedHandle();
  g_saver.minutes = ReadMinutes();
  ArmIdleTimer();
  return kDone;
}

void PaintLogo(const MessageFrame& f, WindowHandle self) {
  FillRects(self, f.wparam, LParamToPtr<const PixelRect>(f.lparam), 0);
  for (uint8_t file = 0; file < std::size(kLogoFiles); ++file) {
    IconImage image;
    if (LoadSaverIcon(kLogoFiles[file], &image) != kDone) continue;
    for (const LogoPlace& place : kLogoPlaces)
      if (place.file == file)
        GfxDrawIcon(self, static_cast<int16_t>(f.a + place.x), static_cast<int16_t>(f.b + place.y), &image);
  }
}

}  // namespace

const ScreenSaverState& ScreenSaver() { return g_saver; }

int32_t LoadSaverIcon(const char* name, IconImage* image) {
  *image = IconImage{};
  char dir[kPathSize] = "";
  if (ReadIniValue("SCREEN", "SCRSVPATH", dir, sizeof dir) != 0) dir[0] = '\0';
  char path[kPathSize];
  const int n = std::snprintf(path, sizeof path, "%s%s", dir, name);
  if (n < 0 || static_cast<size_t>(n) >= sizeof path) return kFailed;
  return GfxLoadIcon(path, image) == 0 ? kDone : kFailed;
}

int32_t ScreenSaverProc(MessageFrame f) {
  if (f.class_id == SVC_INPUT) return f.message == EVT_GET ? WatchPoll(f) : kPassOn;
  if (f.instance == 0) {
    switch (f.message) {
      case MSG_CREATE:
        return kDone;
      case MSG_SAVE_STATE:
        return SaveState();
      case MSG_RESTORE_STATE:
        return RestoreState();
      default:
        return kPassOn;
    }
  }
  const WindowHandle self = SelfOf(f);
  switch (f.message) {
    case MSG_CREATE:
      OnWindowCreated(self);
      return kDone;
    case MSG_TIMER:
      OnTimer(self, f.wparam);
      return kDone;
    case MSG_PAINT_ACTIVE:
    case MSG_PAINT:
      FillRects(self, f.wparam, LParamToPtr<const PixelRect>(f.lparam), 0);
      return kDone;
    case MSG_QUERY_ACTIVATE:
      return kDone;
    case SAVER_STOP:
      if (self == g_saver.self) Stop();
      return kDone;
    default:
      return kPassOn;
  }
}

int32_t SaverLogoProc(MessageFrame f) {
  switch (f.message) {
    case MSG_CREATE:
    case MSG_QUERY_ACTIVATE:
      return kDone;
    case MSG_PAINT_ACTIVE:
      if (f.instance != 0) PaintLogo(f, SelfOf(f));
      return kDone;
    case MSG_KEY:
      QueueMessage(g_saver.self, SAVER_STOP, 0, 0);
      return kDone;
    default:
      return kPassOn;
  }
}
