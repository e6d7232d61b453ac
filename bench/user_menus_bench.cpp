// Cost of reading the user's menus and keys, which every save of the menu or key editor and
// every restart pays: full text pools and a shortcut table filled by 56 window keys.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "core/settings_file.h"
#include "platform/dos.h"
#include "platform/sjis.h"
#include "shell/menu_data.h"
#include "shell/user_menus.h"
#include "bench/bench_drive.h"

namespace {

// 45 items fill the four blocks to 15 rows, their shown texts 29 bytes and their commands 22
// (1,305 of 1,308 and 990 of 1,024); the keys take the 56 free shortcut rows.
void UserMenusMachine() {
  StartBenchMachine("user-menus-bench", [](const std::string& a) {
    std::string ini = "[SYSTEM]\r\nSHELLPATH=A:\\\r\n\r\n[WIN_MENU]\r\n";
    const struct {
      const char* title;  // Shift-JIS
      int items;
    } blocks[] = {{"システム"_sj, 6}, {"ツール"_sj, 13}, {"その他"_sj, 11}, {"ユーザー"_sj, 15}};
    int n = 0;
    for (const auto& b : blocks) {
      ini += std::string(b.title) + "\r\n";
      for (int i = 0; i < b.items; ++i, ++n) {
        char line[128];
        std::snprintf(line, sizeof line, "\t\tMENU ITEM NUMBER %09d=COMMAND.EXE %09d^^NULL^NULL\r\n", n, n);
        ini += line;
      }
    }
    ini += "\r\n[WIN_KEY]\r\n";
    for (int i = 0; i < 56; ++i) {
      ini += std::string("Shift+Ctrl+") + static_cast<char>('A' + i % 26) + "=" + "移動 － 右"_sj + "\r\n";
    }
    WriteHostFile(a + "/NAVORA.INI", ini.c_str());
  });
  dos::SetMasterVariable("NVR_INI", "A:\\");
  dos::StartProgram();
  SetShellPathCall(nullptr);
}

void BM_ReadWinMenuKeys(benchmark::State& state) {
  UserMenusMachine();
  for (auto _ : state) {
    ResetMenuBlocks();
    ResetShortcuts();
    if (ReadWinMenuKeys() != 0) state.SkipWithError("not loaded");
  }
  if (TheMainMenu().shortcut_count != kShortcutRows || UserMenuTexts().shown_used < kShownTextPoolSize - 8)
    state.SkipWithError("not full");
}
BENCHMARK(BM_ReadWinMenuKeys)->Unit(benchmark::kMicrosecond);

}  // namespace
