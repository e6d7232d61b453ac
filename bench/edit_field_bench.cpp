// A byte typed into an edit field that holds 127 bytes, at caret 0 (the most to move): its
// delivery, the insertion, the paint at once and the notification to the owner. An input
// method's phrase of 20 double-byte characters comes one byte a poll, so 40 of these must
// show within a small part of a 16.7 ms frame.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_drive.h"
#include "core/graphics.h"
#include "window/client_calls.h"
#include "window/edit_field.h"
#include "window/window_manager.h"

namespace {

constexpr int16_t kOwnerClass = 300;

int32_t Owner(MessageFrame) { return kDone; }

WindowHandle FieldInAWindow() {
  StartBenchMachine("edit-field-bench", [](const std::string& a) {
    WriteHostFile(a + "/NAVORA.INI", "[SYSTEM]\r\nSHELLPATH=A:\\\r\n[WORK]\r\nWORKPATH=A:\\\r\n");
  });
  StartCoreServices();
  RegisterClassProc(SVC_GRAPHICS, -1, GraphicsServiceProc);
  RegisterClassProc(SVC_WINDOW, -1, WindowManagerProc);
  SendToClass(SVC_WINDOW, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
  RegisterClassProc(CLS_EDIT_FIELD, -1, EditFieldProc);
  SendToClass(CLS_EDIT_FIELD, 0, MSG_CREATE, 0, 0, 0, 0, 0, 0, 0);
  RegisterClassProc(kOwnerClass, -1, Owner);
  const WindowHandle window = CreateWindow(kOwnerClass, WS_VISIBLE, 56, 40, 256, 96, -1, 0, 0);
  const WindowHandle field = CreateWindow(CLS_EDIT_FIELD, WS_VISIBLE, 64, 64, 128, 16, -1, 1, window);
  GfxSetOwner(field, 64, 64, 191, 79);
  return field;
}

void BM_ByteTypedAtTheStartOfAFieldOf127Bytes(benchmark::State& state) {
  const WindowHandle field = FieldInAWindow();
  const std::string text(127, 'A');
  int32_t block = kNoHandle;
  GetWindowData(field, &block);
  for (auto _ : state) {
    state.PauseTiming();
    SetControlText(field, text.c_str());
    EditFieldData* d = LockHandleAs<EditFieldData>(block);
    d->caret = d->first = 0;
    d->selection_x = 0;
    UnlockHandle(block);
    state.ResumeTiming();
    benchmark::DoNotOptimize(SendMessage(field, MSG_KEY, 'x', 0));
  }
}
BENCHMARK(BM_ByteTypedAtTheStartOfAFieldOf127Bytes);

}  // namespace
