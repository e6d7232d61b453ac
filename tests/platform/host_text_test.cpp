/*
 * Checks the conversion between UTF-8 and CP932 in both directions against fixed byte strings, and
 * that each direction answers false for input it cannot convert.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/host_text.h"

namespace {

TEST(HostText, Utf8BecomesCp932) {
  const struct {
    const char* utf8;
    const char* sjis;
  } cases[] = {
      {"あ", "\x82\xA0"}, {"漢", "\x8A\xBF"}, {"－", "\x81\x7C"}, {"ｱ", "\xB1"}, {"Aア", "A\x83\x41"},
  };
  for (const auto& c : cases) {
    std::string out;
    ASSERT_TRUE(hosttext::Utf8ToSjis(c.utf8, &out)) << c.utf8;
    EXPECT_EQ(out, c.sjis) << c.utf8;
  }
  std::string out;
  // CP932 has no code for an emoji, so the call must fail rather than drop or replace it.
  EXPECT_FALSE(hosttext::Utf8ToSjis("😀", &out));
  EXPECT_FALSE(hosttext::Utf8ToSjis("\xE3\x81", &out));  // cut short
}

TEST(HostText, Cp932BecomesUtf8) {
  std::string out;
  ASSERT_TRUE(hosttext::SjisToUtf8("\x83\x74\x83\x40\x83\x43\x83\x8B.TXT", &out));
  EXPECT_EQ(out, "ファイル.TXT");
  EXPECT_FALSE(hosttext::SjisToUtf8("\x83", &out));  // a lead byte alone
}

}  // namespace
