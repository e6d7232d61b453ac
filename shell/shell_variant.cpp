/*
 * Keeps the variant in one static copy, so references already handed out show a later replacement.
 */
#include "shell/shell_variant.h"

namespace {

ShellVariant g_variant;

}  // namespace

void UseShellVariant(const ShellVariant& variant) { g_variant = variant; }

const ShellVariant& CurrentShellVariant() { return g_variant; }
