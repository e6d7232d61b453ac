#include "reduced/reduced_variant.h"

#include <algorithm>

#include "shell/startup.h"

namespace {

// The System rows of the tools navorad lacks, and the startup environment's Other row.
constexpr int kSystemToolRows = 5;
constexpr int kStartupEnvRow = 2;
// Behind the Tool block's end row: three tools that neither program has, then the calculator
// and the calendar.
constexpr int kToolsNeitherHas = 3;

// A row of navora's, shown dimmed: the cursor skips it, a shortcut to it does nothing.
MenuItem Disabled(MenuItem row) {
  row.type = kItemDisabled;
  row.callback = LateCall::kNone;
  return row;
}

MenuBlock BlockOf(std::span<const MenuItem> rows) {
  MenuBlock block{};
  std::copy_n(rows.begin(), std::min(rows.size(), block.size()), block.begin());
  return block;
}

struct ReducedBlocks {
  MenuBlock system, tool, other;
};

// Made from navora's rows, so that the two programs' texts and orders cannot drift apart.
ReducedBlocks MakeReducedBlocks() {
  const BuiltinMenuBlocks& navora = NavoraMenuBlocks();
  ReducedBlocks r{BlockOf(navora[kSystemBlock]), {}, BlockOf(navora[kOtherBlock])};
  for (int i = 0; i < kSystemToolRows; ++i) r.system[i] = Disabled(r.system[i]);
  r.other[kStartupEnvRow] = Disabled(r.other[kStartupEnvRow]);
  r.tool[0].type = kItemEnd;
  for (int i = 1; i <= kToolsNeitherHas; ++i) r.tool[i].type = kItemDisabled;
  r.tool[kToolsNeitherHas + 1] = Disabled(navora[kToolBlock][0]);
  r.tool[kToolsNeitherHas + 2] = Disabled(navora[kToolBlock][1]);
  return r;
}

}  // namespace

const BuiltinMenuBlocks& ReducedMenuBlocks() {
  static const ReducedBlocks rows = MakeReducedBlocks();
  static const BuiltinMenuBlocks blocks = {rows.system, rows.tool, rows.other, NavoraMenuBlocks()[kUserBlock]};
  return blocks;
}

const ShellVariant& ReducedShellVariant() {
  static const ShellVariant variant = [] {
    ShellVariant v;
    v.launch_batch_name = kReducedLaunchBatchName;
    v.restart_line = kReducedRestartLine;
    v.menu_blocks = &ReducedMenuBlocks();
    v.browser = false;
    v.help_keys = false;
    return v;
  }();
  return variant;
}

int32_t NavoradMain(int argc, char** argv) {
  return RunShell(argc, argv, {ReducedStartupTable(), BuildNavoraDesktop, ReducedShellVariant()});
}
