// The window module: presents through the window's own surface, blitting the bands that
// changed, so that no renderer (and no software OpenGL under it) is loaded; SDL backs the
// surface with a GPU texture only when SDL_FRAMEBUFFER_ACCELERATION asks for it.
#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/compose.h"
#include "platform/frontend/keymap.h"
#include "platform/frontend/png.h"
#include "platform/frontend/sdl/beeper_audio.h"
#include "platform/frontend/sdl/surface_blit.h"
#include "platform/frontend/sdl_window.h"
#include "platform/host_text.h"
#include "platform/host_input.h"
#include "platform/machine.h"

namespace sdlwindow {
namespace {

// The host key: alone it releases the pointer, with Ctrl it is the reset button, with
// Shift it takes a screenshot. It is no PC-98 key.
constexpr SDL_Scancode kHostKey = SDL_SCANCODE_F12;
constexpr char kCapturedHint[] = " - F12 releases the pointer";

// Sleeps until the screen changed, posts one notice to the main thread, and waits until the
// main thread has shown a frame before it watches again, so that a busy program never floods
// the event queue.
struct Watcher {
  Uint32 event_type = 0;
  std::atomic<bool> stop{false};
  std::atomic<uint32_t> presented{0};  // the generation the window shows
};

void Watch(Watcher* w) {
  uint32_t seen = w->presented.load();
  while (!w->stop.load()) {
    if (machine::WaitForGeneration(seen, -1) == seen) continue;
    if (w->stop.load()) break;
    SDL_Event ev{};
    ev.type = w->event_type;
    if (SDL_PushEvent(&ev) <= 0) {
      SDL_Delay(10);  // the host's event queue is full: tell it again shortly
      continue;
    }
    w->presented.wait(seen);
    seen = w->presented.load();
  }
}

void Push(uint8_t kind, uint8_t code, int x = 0, int y = 0) {
  hostinput::Push({0, kind, code, static_cast<int16_t>(std::clamp(x, -32768, 32767)),
                   static_cast<int16_t>(std::clamp(y, -32768, 32767))});
}

// Host input as the machine sees it.
struct Input {
  SDL_Window* window = nullptr;
  const Options* options = nullptr;
  bool captured = false;
  std::array<uint8_t, 128> held{};  // host keys held per PC-98 key (two SHIFTs share one)
  std::array<bool, 2> buttons{};
  // Motion is gathered over one batch of host events and sent before anything else.
  bool moved = false;
  int x = 0, y = 0;     // uncaptured: the last absolute position in screen pixels
  int dx = 0, dy = 0;   // captured: the motion not yet sent
};

void FlushMotion(Input& in) {
  if (!in.moved) return;
  in.moved = false;
  if (in.captured) {
    if (in.dx || in.dy) Push(hostinput::kMouseMotion, 0, in.dx, in.dy);
    in.dx = in.dy = 0;
  } else {
    Push(hostinput::kMouseMove, 0, in.x, in.y);
  }
}

void Capture(Input& in, bool on) {
  FlushMotion(in);
  in.captured = on;
  SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowTitle(in.window, (in.options->title + (on ? kCapturedHint : "")).c_str());
}

// The screen as a PNG file in the screenshot directory, named by the host's date and time.
void TakeScreenshot(const Options& o, std::vector<display::Pixel>& pixels) {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "screenshot-%Y%m%d-%H%M%S", &local);
  std::string path = o.screenshot_dir + "/" + stamp + ".png";
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(path, ec); ++n) path = o.screenshot_dir + "/" + stamp + "-" + std::to_string(n) + ".png";
  display::ComposeScreen(machine::Get(), pixels.data());
  std::string error;
  if (o.say) o.say(png::Write(path, pixels.data(), &error) ? "screenshot " + path : error);
}

// Lets go of every key and button the machine sees held, as when the window loses focus.
// The locking keys stay as they are.
void ReleaseAll(Input& in) {
  FlushMotion(in);
  for (int code = 0; code < 128; ++code) {
    if (!in.held[code] || code == keymap::kCaps || code == keymap::kKana) continue;
    in.held[code] = 0;
    Push(hostinput::kKeyUp, static_cast<uint8_t>(code));
  }
  for (int b = 0; b < 2; ++b)
    if (in.buttons[b]) {
      in.buttons[b] = false;
      Push(hostinput::kButtonUp, static_cast<uint8_t>(b));
    }
  if (in.captured) Capture(in, false);
}

void OnKey(Input& in, const SDL_KeyboardEvent& k, std::vector<display::Pixel>& pixels) {
  if (k.repeat) return;  // the keyboard BIOS repeats on its own
  const bool down = k.type == SDL_KEYDOWN;
  if (k.keysym.scancode == kHostKey) {
    if (!down) return;
    if (k.keysym.mod & KMOD_CTRL) {
      if (in.options->reset) in.options->reset();
    } else if (k.keysym.mod & KMOD_SHIFT) {
      TakeScreenshot(*in.options, pixels);
    } else if (in.captured) {
      Capture(in, false);
    }
    return;
  }
  const int code = keymap::FromSdl(k.keysym.scancode);
  if (code < 0) return;
  FlushMotion(in);
  const auto c = static_cast<uint8_t>(code);
  if (c == keymap::kCaps || c == keymap::kKana) {
    // Locking keys: each host press locks or unlocks, as the PC-98's key stays down.
    if (!down) return;
    in.held[c] = !in.held[c];
    Push(in.held[c] ? hostinput::kKeyDown : hostinput::kKeyUp, c);
    return;
  }
  if (down) {
    if (in.held[c]++ == 0) Push(hostinput::kKeyDown, c);
  } else if (in.held[c] && --in.held[c] == 0) {
    Push(hostinput::kKeyUp, c);
  }
}

// Committed text that is not plain ASCII enters as Shift-JIS bytes; the keys already gave
// the ASCII.
void OnText(Input& in, const char* text) {
  const std::string_view t(text);
  for (size_t i = 0; i < t.size();) {
    if (static_cast<unsigned char>(t[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < t.size() && static_cast<unsigned char>(t[end]) >= 0x80) ++end;
    std::string sjis;
    if (hosttext::Utf8ToSjis(t.substr(i, end - i), &sjis)) {
      FlushMotion(in);
      for (char b : sjis) Push(hostinput::kTextByte, static_cast<uint8_t>(b));
    }
    i = end;
  }
}

void OnButton(Input& in, const SDL_MouseButtonEvent& b) {
  const int button = b.button == SDL_BUTTON_LEFT ? 0 : b.button == SDL_BUTTON_RIGHT ? 1 : -1;
  if (button < 0) return;
  if (b.type == SDL_MOUSEBUTTONDOWN) {
    if (!in.captured) Capture(in, true);
    FlushMotion(in);
    in.buttons[button] = true;
    Push(hostinput::kButtonDown, static_cast<uint8_t>(button));
  } else if (in.buttons[button]) {
    FlushMotion(in);
    in.buttons[button] = false;
    Push(hostinput::kButtonUp, static_cast<uint8_t>(button));
  }
}

void OnMotion(Input& in, const SDL_MouseMotionEvent& m) {
  in.moved = true;
  if (in.captured) {
    in.dx += m.xrel;
    in.dy += m.yrel;
  } else {
    in.x = std::clamp(m.x / in.options->scale, 0, display::kScreenWidth - 1);
    in.y = std::clamp(m.y / in.options->scale, 0, display::kScreenHeight - 1);
  }
}

struct Window {
  Options options;
  bool sdl = false;  // SDL's video is started
  Uint32 changed_event = 0;  // the watcher's notice that the screen changed
  SDL_Window* window = nullptr;
  std::vector<display::Pixel> pixels = std::vector<display::Pixel>(display::kScreenWidth * display::kScreenHeight);
  display::Composed composed;  // the bands that pixels holds
  bool whole = true;           // the next frame blits every band (a new, exposed or resized surface)
  Uint32 colours_format = SDL_PIXELFORMAT_UNKNOWN;
  Colours colours{};  // for a surface of that format
};

// One window per process, as SDL's video is one per process.
Window* g_window = nullptr;

constexpr char kNoDisplay[] = "cannot open a window (no display); use --headless SCRIPT";

// The display and audio libraries under SDL report on standard error each one they fail to
// find; a notice of our own says it instead.
template <typename F>
bool Quietly(F f) {
  fflush(stderr);
  const int saved = dup(2), null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && null >= 0) dup2(null, 2);
  const bool ok = f();
  if (saved >= 0 && null >= 0) dup2(saved, 2);
  if (null >= 0) ::close(null);
  if (saved >= 0) ::close(saved);
  return ok;
}

// The shortest time between two frames: one refresh of the window's display.
Uint64 FrameMs(SDL_Window* window) {
  SDL_DisplayMode mode{};
  const int hz = SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) == 0 && mode.refresh_rate > 0
                     ? mode.refresh_rate
                     : 60;
  return static_cast<Uint64>((1000 + hz - 1) / hz);
}

// Composes the bands that changed and blits them onto the window's surface.
void Present(Window& w, Watcher& watcher) {
  const machine::State& s = machine::Get();
  const uint32_t generation = s.generation.load(std::memory_order_acquire);
  const display::Composed before = w.composed;
  display::ComposeChanged(s, w.pixels.data(), &w.composed);
  const bool known = before.valid && before.instance == w.composed.instance;
  SDL_Surface* surface = SDL_GetWindowSurface(w.window);
  if (surface && surface->format->format != w.colours_format) {
    MapColours(surface->format, &w.colours);
    w.colours_format = surface->format->format;
    w.whole = true;
  }
  if (surface && (!SDL_MUSTLOCK(surface) || SDL_LockSurface(surface) == 0)) {
    constexpr int kBandLines = display::kScreenHeight / machine::kBands;
    std::vector<SDL_Rect> rects;
    for (int b = 0; b < machine::kBands; ++b) {
      if (!w.whole && known && before.band[b] == w.composed.band[b]) continue;
      const int top = b * kBandLines * w.options.scale, h = std::min(kBandLines * w.options.scale, surface->h - top);
      if (h <= 0) break;
      BlitRows(w.pixels.data(), b * kBandLines, b * kBandLines + kBandLines - 1, w.options.scale, w.colours, surface);
      if (!rects.empty() && rects.back().y + rects.back().h == top)
        rects.back().h += h;  // one rectangle for a run of bands
      else
        rects.push_back({0, top, surface->w, h});
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (!rects.empty()) SDL_UpdateWindowSurfaceRects(w.window, rects.data(), static_cast<int>(rects.size()));
    w.whole = false;
  }
  watcher.presented.store(generation);
  watcher.presented.notify_all();
}

// Handles one host event; false when the window was closed.
bool Handle(const SDL_Event& ev, Input& in, Window& w, bool* dirty) {
  if (ev.type == w.changed_event) {
    *dirty = true;
    return true;
  }
  switch (ev.type) {
    case SDL_QUIT:
      return false;
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        *dirty = w.whole = true;
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll(in);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      OnKey(in, ev.key, w.pixels);
      break;
    case SDL_TEXTINPUT:
      OnText(in, ev.text.text);
      break;
    case SDL_MOUSEMOTION:
      OnMotion(in, ev.motion);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      OnButton(in, ev.button);
      break;
    default:
      break;
  }
  return true;
}

void CloseWindow();

bool OpenWindow(const Options& options, std::string* error) {
  if (options.scale < 1) {
    *error = "the scale must be 1 or more";
    return false;
  }
  CloseWindow();
  g_window = new Window;
  Window& w = *g_window;
  w.options = options;
  // Else SDL would back the surface with a renderer, and that with OpenGL, which on a host
  // without a GPU is a software renderer of 100 MB; the user's environment may still ask.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!Quietly([] { return SDL_Init(SDL_INIT_VIDEO) == 0; })) {
    *error = kNoDisplay;
    CloseWindow();
    return false;
  }
  w.sdl = true;
  // These drivers run without showing anything.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (driver == "dummy" || driver == "offscreen" || driver == "evdev") {
    *error = kNoDisplay;
    CloseWindow();
    return false;
  }
  w.changed_event = SDL_RegisterEvents(1);
  if (w.changed_event == static_cast<Uint32>(-1)) {
    *error = "cannot open a window: SDL has no user events left";
    CloseWindow();
    return false;
  }
  w.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              display::kScreenWidth * options.scale, display::kScreenHeight * options.scale,
                              SDL_WINDOW_SHOWN);
  if (!w.window || !SDL_GetWindowSurface(w.window)) {
    *error = std::string("cannot open a window: ") + SDL_GetError();
    CloseWindow();
    return false;
  }
  if (!Quietly(frontend::StartBeeperAudio) && options.say) options.say("no sound device; the beeper is silent");
  return true;
}

void CloseWindow() {
  if (!g_window) return;
  Window& w = *g_window;
  frontend::StopBeeperAudio();
  if (w.window) SDL_DestroyWindow(w.window);
  if (w.sdl) SDL_Quit();
  delete g_window;
  g_window = nullptr;
}

void RunWindow() {
  if (!g_window) return;
  Window& w = *g_window;
  Watcher watcher;
  watcher.event_type = w.changed_event;
  clock::UseRealTime();
  SDL_StartTextInput();
  Input in;
  in.window = w.window;
  in.options = &w.options;
  const Uint64 frame_ms = FrameMs(w.window);
  watcher.presented = machine::Get().generation.load();
  std::thread watch(Watch, &watcher);

  bool dirty = true, open = true;
  Uint64 next_frame = 0;
  while (open) {
    SDL_Event ev;
    const Uint64 now = SDL_GetTicks64();
    const int wait = !dirty ? -1 : next_frame > now ? static_cast<int>(next_frame - now) : 0;
    bool got = wait < 0 ? SDL_WaitEvent(&ev) : SDL_WaitEventTimeout(&ev, wait);
    while (got && open) {
      open = Handle(ev, in, w, &dirty);
      got = SDL_PollEvent(&ev);
    }
    FlushMotion(in);
    if (open && dirty && SDL_GetTicks64() >= next_frame) {
      Present(w, watcher);
      dirty = false;
      next_frame = SDL_GetTicks64() + frame_ms;
    }
  }

  // Wake the watcher wherever it sleeps: on the generation word or on our presenting.
  watcher.stop = true;
  watcher.presented.fetch_add(1);
  watcher.presented.notify_all();
  machine::BumpGeneration();
  machine::WakeFrontEnd();
  watch.join();
}

}  // namespace
}  // namespace sdlwindow

extern "C" const sdlwindow::Entry navora_sdl_window{sdlwindow::OpenWindow, sdlwindow::RunWindow, sdlwindow::CloseWindow};
