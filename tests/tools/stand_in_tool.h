// A tool window that follows the common life and nothing more, for tests (never shipped): its
// block at MSG_CREATE, one button at TOOL_BUILD, shown at TOOL_SHOW, and its block freed and
// the window destroyed at MSG_DESTROY. Either step can be told to fail.
#pragma once
#include <cstdint>

#include "core/main_loop.h"
#include "platform/sjis.h"
#include "tools/tool_window.h"
#include "window/client_calls.h"
#include "window/control_block.h"
#include "window/window_ids.h"

namespace standintool {

inline constexpr const char* kCaption = "スタンドイン"_sj;
inline constexpr const char* kCreateText = "オープンできませんでした。1"_sj;
inline constexpr const char* kBuildText = "オープンできませんでした。2"_sj;
inline constexpr uint8_t kButton = 1;

struct Block {
  int16_t builds;
};

inline bool g_fail_build = false;

inline int32_t StandInToolProc(MessageFrame f) {
  if (f.instance == 0) return kDone;
  const WindowHandle self = SelfOf(f);
  switch (f.message) {
    case MSG_CREATE:
      if (AllocControlBlock(self, Block{}) != kDone) {
        ShowToolFailure(kCaption, kCreateText);
        return kFailed;
      }
      QueueMessage(self, TOOL_BUILD, f.wparam, f.lparam);
      return kDone;
    case TOOL_BUILD: {
      LockedBlock<Block> block(self);
      if (!block) return kFailed;
      ++block->builds;
      const WindowHandle button =
          g_fail_build ? kFailed
                       : CreateWindow(CLS_BUTTON, WS_VISIBLE, static_cast<int16_t>(f.a + 16),
                                      static_cast<int16_t>(f.b + f.d - 40), 64, 24, f.e, kButton, self);
      if (button == kFailed) {
        FailToolBuild(self, kCaption, kBuildText);
        return kDone;
      }
      AddControlString(button, " END ");
      QueueMessage(self, TOOL_SHOW, 0, 0);
      return kDone;
    }
    case TOOL_SHOW:
      ShowWindow(self);
      return kDone;
    case MSG_SET_COLOURS:
      HandColoursToControls(self);
      return kDone;
    case CTL_CLICKED:
      if (ControlNumberOf(f.lparam) == kButton) QueueMessage(self, MSG_DESTROY, 0, 0);
      return kDone;
    case MSG_KEY:
      return f.wparam == kHelpKey ? OpenToolHelp("standin.hlp") : kPassOn;
    case MSG_DESTROY:
      FreeControlBlock(self, kNoHandle);
      DestroyWindow(self);
      return kDone;
    default:
      return kPassOn;
  }
}

}  // namespace standintool
