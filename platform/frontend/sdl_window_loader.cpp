// Open, Run and Close of sdl_window.h: loads the window module on the first Open; it stays
// loaded until the process ends.
#include "platform/frontend/sdl_window.h"

#include <dlfcn.h>

#include <filesystem>

namespace sdlwindow {
namespace {

const Entry* g_entry = nullptr;

const Entry* Load(std::string* error) {
  if (g_entry) return g_entry;
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / kModule;
  void* module = ec ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module) g_entry = static_cast<const Entry*>(dlsym(module, kEntry));
  if (!g_entry) *error = "cannot open a window: " + (ec ? ec.message() : std::string(dlerror()));
  return g_entry;
}

}  // namespace

bool Open(const Options& options, std::string* error) {
  const Entry* entry = Load(error);
  return entry && entry->open(options, error);
}

void Run() {
  if (g_entry) g_entry->run();
}

void Close() {
  if (g_entry) g_entry->close();
}

}  // namespace sdlwindow
