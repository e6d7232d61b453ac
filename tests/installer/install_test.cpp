// The installer: its key rewriting in this process, and whole installations as the
// interpreter starts INSTALLE.EXE from the build's install set on drive B:.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/settings_file.h"
#include "installer/installer.h"
#include "platform/command.h"
#include "platform/host_text.h"
#include "platform/sjis.h"
#include "tests/platform/command_fixture.h"
#include "tests/shell/text_cells.h"

namespace {

namespace fs = std::filesystem;

// --- ReplaceIniKey ------------------------------------------------------------------------

class ReplaceKey : public dostest::DosTest {};

TEST_F(ReplaceKey, RewritesExactlyTheLinesWhoseKeyIsTheKey) {
  const std::string long_line = "LONG=" + std::string(195, 'v');
  // SHELLPATH also stands inside a longer key, WORKPATH inside a value and ICONPATH behind blanks.
  // Of these three only the last counts as a key, and its indent stays. A key on two lines, as
  // SHELLPATH is, is rewritten on both.
  const std::string before = "[SYSTEM]\r\nSHELLPATH=OLD\r\nMY_SHELLPATH_NOTE=a\r\n" + long_line +
                             "\r\n[WORK]\r\nWORKPATH=OLD\\WORK\r\nNOTE=WORKPATH=x\r\n  ICONPATH=X\r\n"
                             "\tSHELLPATH=AGAIN\r\n";
  ASSERT_EQ(DosWriteFile("A:\\NAVORA.INI", before), dos::kOk);
  const struct {
    const char* key;
    const char* value;
  } keys[] = {{"SHELLPATH", "=A:\\SHELL\\"}, {"WORKPATH", "=A:\\SHELL\\WORK\\"}, {"ICONPATH", "=A:\\SHELL\\ICONS\\"}};
  // Each call works on the file the one before it wrote. The value carries its own "=", as it
  // replaces everything after the key.
  for (const auto& k : keys) EXPECT_EQ(ReplaceIniKey("A:\\", "NAVORA.INI", k.key, k.value), kKeyReplaced) << k.key;
  EXPECT_EQ(DosRead("A:\\NAVORA.INI"),
            "[SYSTEM]\r\nSHELLPATH=A:\\SHELL\\\r\nMY_SHELLPATH_NOTE=a\r\n" + long_line +
                "\r\n[WORK]\r\nWORKPATH=A:\\SHELL\\WORK\\\r\nNOTE=WORKPATH=x\r\n  ICONPATH=A:\\SHELL\\ICONS\\\r\n"
                "\tSHELLPATH=A:\\SHELL\\\r\n");
  EXPECT_EQ(DosRead("A:\\NAVORA.$$$"), "<missing>");
  EXPECT_EQ(DosRead("A:\\NAVORA.BAK"), "<missing>");
}

TEST_F(ReplaceKey, AKeyInNoLineAndAFailedRewriteLeaveTheFileAsItWas) {
  // DUST_DIRECTRY is in the file only as the tail of XDUST_DIRECTRY, and DUST is only its
  // beginning, so neither line has that key.
  const std::string before = "[FOLDER]\r\nDUST=A:\\D\\\r\nXDUST_DIRECTRY=1\r\n";
  ASSERT_EQ(DosWriteFile("A:\\NAVORA.INI", before), dos::kOk);
  EXPECT_EQ(ReplaceIniKey("A:\\", "NAVORA.INI", "DUST_DIRECTRY", "=A:\\X\\"), kKeyMissing);
  EXPECT_EQ(ReplaceIniKey("A:\\", "NONE.INI", "DUST", "=x"), kIniFailed);
  // The usual calls except for the rename, so the new text is already written when the failure
  // comes, and the old file must still be whole.
  static const IniSaveCalls kRenameFails{
      crt::Open, crt::Write, crt::Close, dos::Delete,
      [](std::string_view, std::string_view) { return dos::kAccessDenied; }};
  SetIniSaveCalls(kRenameFails);
  EXPECT_EQ(ReplaceIniKey("A:\\", "NAVORA.INI", "DUST", "=A:\\E\\"), kIniFailed);
  // Put back before the checks, since the table outlives the test and later rewrites would fail
  // too.
  SetIniSaveCalls(kDosSaveCalls);
  EXPECT_EQ(DosRead("A:\\NAVORA.INI"), before);
  EXPECT_EQ(DosRead("A:\\NAVORA.$$$"), "<missing>");
}

// --- Installations through the interpreter ------------------------------------------------

constexpr const char* kTexts[] = {"＜プログラムをコピーします。＞"_sj, "＜環境ファイルをコピーします。＞"_sj,
                                  "＜Readmeファイルをコピーします。＞"_sj, "環境ファイルのＰＡＴＨを設定しました。"_sj};

class Install : public commandtest::CommandTest {
 protected:
  // Does not call the base SetUp: it opens its own machine directory, points the interpreter at
  // the built programs and fills B: before command::Begin starts the interpreter.
  void SetUp() override {
    dir_ = dostest::MakeTempDir();
    std::string error;
    ASSERT_NE(machine_dir::Open(dir_, &config_, &error), machine::OpenStatus::kFailed) << error;
    setenv(machine_dir::kMachineVariable, dir_.c_str(), 1);
    setenv(command::kBinVariable, NAVORA_PROGRAMS_DIR, 1);
    source_ = MapDrive('B');
    // A copy, so that tests may rename and overwrite the sources without touching the build's set.
    for (const auto& e : fs::directory_iterator(std::string(NAVORA_PROGRAMS_DIR) + "/install"))
      fs::copy_file(e.path(), source_ + "/" + e.path().filename().string());
    dos::StartProgram();
    command::Begin(config_);
    ASSERT_EQ(dos::MakeDir("A:\\SHELL"), dos::kOk);
    dos::SelectDrive(1);
    ClearScreen();
  }

  // Runs INSTALLE.EXE from B:\ with the tail; answers its exit code.
  int Installer(const std::string& tail) {
    ClearScreen();
    dos::SelectDrive(1);
    dos::ChangeDir("B:\\");
    return command::RunLine("INSTALLE.EXE" + (tail.empty() ? "" : " " + tail)).code;
  }

  // Whether the text screen shows these lines in this order (the archiver's lines between).
  static bool ShowsInOrder(const std::vector<const char*>& texts) {
    // A row advances the search by at most one text and must equal that text whole; a text found
    // above its predecessor does not count.
    size_t next = 0;
    for (int row = 0; row < 25 && next < texts.size(); ++row)
      if (textcells::TextRow(row) == textcells::TextCells(texts[next])) ++next;
    return next == texts.size();
  }
  static bool Shows(const char* text) { return ShowsInOrder({text}); }

  // The host entries below a directory of drive A:, as relative paths.
  std::vector<std::string> Tree(const std::string& rel = "") const {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(A(rel))) names.push_back(fs::relative(e.path(), A(rel)).string());
    // Directory iteration has no fixed order, so the names are sorted to make two trees
    // comparable. File contents are not part of the comparison.
    std::sort(names.begin(), names.end());
    return names;
  }

  void ExpectInstalledIn(const std::string& p) {
    const std::string ini = DosRead(p + "NAVORA.INI");
    for (const char* line : {"SHELLPATH=%", "DESKTOP_DIRECTRY=%DESKTOP\\", "DUST_DIRECTRY=%DUST\\",
                             "LINK_TABLE=%FOLDER.INI", "WORKPATH=%WORK\\", "ICONPATH=%ICONS\\",
                             "CURSORPATH=%CURSORS\\", "SCRSVPATH=%SCRSAVE\\"}) {
      std::string want = line;
      want.replace(want.find('%'), 1, p);
      EXPECT_NE(ini.find("\r\n" + want + "\r\n"), std::string::npos) << want;
    }
    EXPECT_EQ(DosRead(p + "README.TXT"), HostRead(source_ + "/README.TXT"));
    uint8_t attributes = 0;
    for (const char* d : {"DESKTOP", "DUST", "WORK", "ICONS", "CURSORS", "SCRSAVE"}) {
      ASSERT_EQ(dos::GetAttributes(p + d, &attributes), dos::kOk) << d;
      EXPECT_TRUE(attributes & dos::kDirectory) << d;
    }
    EXPECT_EQ(dos::GetAttributes(p + "NAVORA.EXE", &attributes), dos::kOk);
    EXPECT_EQ(dos::GetAttributes(p + "NAVORA.BAT", &attributes), dos::kOk);
    // The archive is copied to the target for unpacking and must be gone once the installation has
    // succeeded.
    EXPECT_EQ(dos::GetAttributes(p + "NAVORA.LZH", &attributes), dos::kFileNotFound);
  }

  std::string source_;
};

TEST_F(Install, InstallsIntoADirectoryAgainOverItAndIntoTheRoot) {
  ASSERT_EQ(Installer("A:\\SHELL\\"), 0);
  // The archiver's listing of every file of the distribution scrolls the earlier texts off the
  // 25 rows once the distribution holds more than a screenful: the last one stands below it.
  EXPECT_TRUE(Shows(kTexts[3]));
  ExpectInstalledIn("A:\\SHELL\\");
  // The installer leaves the target current.
  EXPECT_EQ(dos::GetCurrentDrive(), 0);
  char here[64];
  // Here drives count from 1 for A:, whereas GetCurrentDrive answers 0 for it; the path comes
  // without drive or leading "\".
  ASSERT_EQ(dos::GetCurrentDir(1, here), dos::kOk);
  EXPECT_STREQ(here, "SHELL");

  const std::vector<std::string> first = Tree("SHELL");
  EXPECT_EQ(Installer("a:\\shell"), 0);  // lower case, and without the last "\"
  EXPECT_EQ(Tree("SHELL"), first);
  ExpectInstalledIn("A:\\SHELL\\");

  ASSERT_EQ(Installer("A:\\"), 0);
  ExpectInstalledIn("A:\\");
}

TEST_F(Install, ATargetItCannotUseIsRefusedAndNothingIsWritten) {
  // ICONPATH, the target and "ICONS\", must fit in 64 bytes.
  const std::string five = "ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\";
  const std::string long57 = "A:\\" + five + "ABCDE.GH\\", long58 = "A:\\" + five + "ABCDEF.GH\\";
  ASSERT_EQ(long58.size(), 58u);
  // Both directories exist, so a refusal of long58 is due to its length.
  for (const std::string& p : {long57, long58}) {
    std::string host = p.substr(3);
    std::replace(host.begin(), host.end(), '\\', '/');
    fs::create_directories(A(host));
  }
  HostWrite(A("README.TXT"), "a file");
  const std::vector<std::string> before = Tree();
  // Two refusals are told apart: a path of the wrong form (a wildcard, nine characters in a name,
  // no "\" after the drive) and a well-formed one that is no directory. "&" is allowed in a name,
  // so SH&DEL falls in the second group.
  const struct {
    const char* tail;
    const char* says;
  } cases[] = {
      {"", "使い方: INSTALLE ドライブ:\\ディレクトリ\\"},
      {"A:\\SHELL\\ A:\\X\\", "使い方: INSTALLE ドライブ:\\ディレクトリ\\"},
      {"A:\\NO\\", "インストール先のディレクトリがありません: A:\\NO\\"},
      {"A:\\X?Y\\", "インストール先のパスが正しくありません: A:\\X?Y\\"},
      {"A:\\ABCDEFGHI\\", "インストール先のパスが正しくありません: A:\\ABCDEFGHI\\"},
      {"A:\\SH&DEL\\", "インストール先のディレクトリがありません: A:\\SH&DEL\\"},
      {"A:\\README.TXT\\", "インストール先のディレクトリがありません: A:\\README.TXT\\"},
      {"A:SHELL\\", "インストール先のパスが正しくありません: A:SHELL\\"},
      {"Q:\\", "インストール先のディレクトリがありません: Q:\\"},
      {"B:\\", "インストール先がインストール元と同じです: B:\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Installer(c.tail), 1) << c.tail;
    std::string says;
    hosttext::Utf8ToSjis(c.says, &says);
    EXPECT_EQ(textcells::TextRow(0), textcells::TextCells(says.c_str())) << c.tail;
  }
  // The interpreter takes "|" as a pipe, so a target holding one reaches the installer only
  // from another caller.
  const char* piped[] = {"INSTALLE", "A:\\X|DEL\\"};
  ClearScreen();
  EXPECT_EQ(RunInstall(2, piped), 1);
  std::string says;
  hosttext::Utf8ToSjis("インストール先のパスが正しくありません: A:\\X|DEL\\", &says);
  EXPECT_EQ(textcells::TextRow(0), textcells::TextCells(says.c_str()));
  // Must come before the tree comparison, and long57 after it, because that one does install.
  EXPECT_EQ(Installer(long58), 1);
  EXPECT_EQ(Tree(), before);
  EXPECT_EQ(Installer(long57), 0);
}

TEST_F(Install, AMissingSourceACorruptArchiveAndAMissingKeyStopTheInstallation) {
  fs::rename(source_ + "/README.TXT", dir_ + "/README.TXT");
  EXPECT_EQ(Installer("A:\\SHELL\\"), 1);
  EXPECT_TRUE(ShowsInOrder({kTexts[2], "コピーできません: README.TXT"_sj}));
  fs::rename(dir_ + "/README.TXT", source_ + "/README.TXT");

  const std::string archive = HostRead(source_ + "/NAVORA.LZH");
  HostWrite(source_ + "/NAVORA.LZH", "not an archive at all");
  EXPECT_EQ(Installer("A:\\SHELL\\"), 1);
  EXPECT_TRUE(Shows("アーカイブを展開できません: A:\\SHELL\\NAVORA.LZH"_sj));
  // The INI file is copied before the archive is unpacked and its keys are rewritten afterwards,
  // so here it still equals the source.
  EXPECT_EQ(DosRead("A:\\SHELL\\NAVORA.INI"), HostRead(source_ + "/NAVORA.INI"));  // no key written
  // An archive whose data fails its check.
  std::string bad = archive;
  // The last byte is the end mark; flipping one bit in the byte before it keeps the length as it
  // was.
  bad[bad.size() - 2] ^= 1;
  HostWrite(source_ + "/NAVORA.LZH", bad);
  EXPECT_EQ(Installer("A:\\SHELL\\"), 1);
  HostWrite(source_ + "/NAVORA.LZH", archive);

  // Without DUST_DIRECTRY the keys before it are written, the rest keep their values.
  std::string ini = HostRead(source_ + "/NAVORA.INI");
  const size_t dust = ini.find("DUST_DIRECTRY=");
  // The count runs from the key to past its line end, so the whole line goes and its neighbours
  // stay separate lines.
  ini.erase(dust, ini.find("\r\n", dust) + 2 - dust);
  HostWrite(source_ + "/NAVORA.INI", ini);
  // A key not found answers 255, apart from the 1 of a refused target or a failed copy.
  EXPECT_EQ(Installer("A:\\SHELL\\"), 255);
  EXPECT_TRUE(Shows("環境ファイルにキーがありません: DUST_DIRECTRY"_sj));
  EXPECT_FALSE(Shows(kTexts[3]));
  const std::string written = DosRead("A:\\SHELL\\NAVORA.INI");
  EXPECT_NE(written.find("\r\nSHELLPATH=A:\\SHELL\\\r\n"), std::string::npos);
  EXPECT_NE(written.find("\r\nDESKTOP_DIRECTRY=A:\\SHELL\\DESKTOP\\\r\n"), std::string::npos);
  EXPECT_NE(written.find("\r\nLINK_TABLE=A:\\NAVORA\\FOLDER.INI\r\n"), std::string::npos);
  EXPECT_NE(written.find("\r\nWORKPATH=A:\\NAVORA\\WORK\\\r\n"), std::string::npos);
  EXPECT_EQ(DosRead("A:\\SHELL\\NAVORA.LZH"), archive);
}

}  // namespace
