// navorad is linked without the tools and without the check box, radio button and panel:
// none of the procedures and functions those libraries define is defined in it, while
// navora, linked from the same sources with them, has them.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

// The global symbols a file defines, demangled; with strong_only, only code and data that a
// library's own sources define (not the weak copies of inline functions and templates).
std::set<std::string> DefinedSymbols(const std::string& file, bool strong_only) {
  std::set<std::string> names;
  FILE* nm = popen(("nm --defined-only -g -C '" + file + "' 2>/dev/null").c_str(), "r");
  if (!nm) return names;
  char line[4096];
  while (std::fgets(line, sizeof line, nm)) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    // "ADDRESS KIND NAME"; an archive adds "member.o:" lines and blank ones.
    const size_t kind_at = text.find(' ');
    if (kind_at == std::string::npos || kind_at + 3 > text.size() || text[kind_at + 2] != ' ') continue;
    const char kind = text[kind_at + 1];
    if (strong_only && std::string("TDRB").find(kind) == std::string::npos) continue;
    names.insert(text.substr(kind_at + 3));
  }
  pclose(nm);
  return names;
}

TEST(NavoradSymbols, NothingOfTheToolsOrTheThreeControlsIsInNavorad) {
  const std::set<std::string> navorad = DefinedSymbols(NAVORA_NAVORAD, false);
  const std::set<std::string> navora = DefinedSymbols(NAVORA_NAVORA, false);
  ASSERT_TRUE(navorad.contains("MemoryViewerProc(MessageFrame)"));
  for (const char* lib : {NAVORA_TOOLS_LIB, NAVORA_WINDOW_EXTRA_LIB}) {
    SCOPED_TRACE(lib);
    const std::set<std::string> left_out = DefinedSymbols(lib, true);
    ASSERT_FALSE(left_out.empty());
    for (const std::string& name : left_out) EXPECT_FALSE(navorad.contains(name)) << name;
  }
  for (const char* name :
       {"RegisterToolClasses()", "CalculatorProc(MessageFrame)", "BrowserProc(MessageFrame)",
        "SystemInfoProc(MessageFrame)", "CheckBoxProc(MessageFrame)", "RadioButtonProc(MessageFrame)",
        "PanelProc(MessageFrame)"}) {
    EXPECT_TRUE(navora.contains(name)) << name;
    EXPECT_FALSE(navorad.contains(name)) << name;
  }
}

}  // namespace
