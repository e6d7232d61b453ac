/*
 * Checks that the _sj literal turns source text into the expected CP932 bytes, and that equal
 * literals give the same object.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/sjis.h"

namespace {

TEST(SjisLiteral, ConvertsWhileCompilingByteForByte) {
  struct Case {
    const char* got;
    std::string expect;
  } cases[] = {
      {"ABC 123\\"_sj, "ABC 123\\"},
      {"－"_sj, "\x81\x7C"},                 // full-width hyphen-minus, as CP932 has it
      {"ファイル"_sj, "\x83\x74\x83\x40\x83\x43\x83\x8B"},
      {"ｶﾅ"_sj, "\xB6\xC5"},                 // half-width katakana stay one byte
      {"<NAVORA.INI>ファイルが在りません。"_sj,
       "<NAVORA.INI>\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x8D\xDD\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42"},
      {"漢"_sj, "\x8A\xBF"},
      {""_sj, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(c.got), c.expect);
}

// Without std::string around them, pointer results compare by address, so equal texts must share
// storage.
TEST(SjisLiteral, SameTextIsOneObject) { EXPECT_EQ("表"_sj, "表"_sj); }

}  // namespace
