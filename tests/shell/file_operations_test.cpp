/*
 * Drives the shell's batch file operations (copy, move, delete, into and out of the dust bag)
 * against a real directory tree on drive A:, and checks the tree, the file contents and the
 * recorded message boxes afterwards. Run sets the mode in the shared FileOps record, fills in the
 * target and feeds the items one by one to RunOperationOverItems. The dust bag modes reach their
 * helpers through late calls, which a test installs before Run and TearDown takes out again. Each
 * test states whether a failed item ends the batch or is passed over.
 */
#include "shell/file_operations.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <cstring>

#include "platform/sjis.h"
#include "shell/dust_bag.h"
#include "shell/late_calls.h"
#include "tests/shell/file_ops_fixture.h"

namespace {

using fileops::g_boxes;
using Rows = std::vector<std::string>;

std::string Box(const char* caption, const char* text) { return std::string(caption) + "|" + text; }

class FileOperations : public FileOpsTest {
 protected:
  // The helpers are cleared before the base class tears the drive down, so none stays installed
  // for a later test; the last test here depends on finding none.
  void TearDown() override {
    for (LateCall id : {LateCall::kMakeDustEntryName, LateCall::kCopyFileToDust, LateCall::kCopyFileFromDust})
      SetLateCall(id, nullptr);
    FileOpsTest::TearDown();
  }
  // The mode over the items, with the target (modes 1 and 4: as typed) first prepared.
  int32_t Run(int16_t mode, const char* target, const Rows& items) {
    // The mode goes in first because PrepareTarget picks its box texts by it.
    FileOps().mode = mode;
    if (mode == kFileOpCopy || mode == kFileOpMove) {
      // A refused target gives 1, the same answer as a batch that failed, so a test tells them
      // apart by the boxes and the tree.
      if (PrepareTarget(target) != 0) return 1;
    } else {
      // No completion happens here: the caller writes the closing backslash itself, as entry names
      // are put straight after the target.
      std::strcpy(FileOps().target, target);
    }
    // Returning false ends the list. An item that does not fit with its closing zero ends it too,
    // so an overlong item would silently drop those after it.
    return RunOperationOverItems([&](int n, char* buffer, uint16_t capacity) {
      if (n >= static_cast<int>(items.size()) || items[n].size() >= capacity) return false;
      std::strcpy(buffer, items[n].c_str());
      return true;
    });
  }
};

TEST_F(FileOperations, TheTargetIsUpperCasedCompletedAndMadeOnceAsked) {
  // The drive's current directory decides what "A:" and "a:sub" mean below.
  ASSERT_EQ(dos::ChangeDir("A:\\DEST"), dos::kOk);
  const struct {
    const char* typed;
    const char* target;
  } cases[] = {
      {"a:\\dest\\", "A:\\DEST\\"},
      {"A:\\DEST", "A:\\DEST\\"},
      {"A:", "A:\\DEST\\"},
      {"a:sub", "A:\\DEST\\SUB\\"},  // asked and made below the current directory
      {"A:\\", "A:\\"},
  };
  fileops::g_box_answer = ID_YES;
  for (const auto& k : cases) {
    g_boxes.clear();
    FileOps().mode = kFileOpCopy;
    EXPECT_EQ(PrepareTarget(k.typed), 0) << k.typed;
    EXPECT_STREQ(FileOps().target, k.target) << k.typed;
  }
  // Only "a:sub" named a directory that did not exist, so SUB is the one thing made.
  EXPECT_EQ(Tree("A:\\DEST"), Rows{"SUB\\"});
}

TEST_F(FileOperations, AnEmptyOrUnmakeableTargetOrANoStopsWithTheModesTexts) {
  const struct {
    int16_t mode;
    const char* typed;
    int32_t answer;
    std::vector<std::string> boxes;
  } cases[] = {
      {kFileOpCopy, "", ID_YES, {Box("ファイル複写"_sj, "コピー先パスを入力してください"_sj)}},
      {kFileOpMove, "", ID_YES, {Box("ファイル移動"_sj, "移動先パスを入力してください"_sj)}},
      {kFileOpMove, "A:\\NEW", ID_NO, {Box("ファイル移動"_sj, "ディレクトリが存在しません、作成しますか"_sj)}},
      {kFileOpCopy, "A:\\NONE\\NEW", ID_YES,
       {Box("ファイル複写"_sj, "ディレクトリが存在しません、作成しますか"_sj),
        Box("ファイル複写"_sj, "ディレクトリが作成できませんでした。"_sj)}},
  };
  for (const auto& k : cases) {
    g_boxes.clear();
    fileops::g_box_answer = k.answer;
    FileOps().mode = k.mode;
    // A known target set beforehand shows that a refused PrepareTarget leaves the old one
    // untouched.
    std::strcpy(FileOps().target, "A:\\KEEP\\");
    EXPECT_EQ(PrepareTarget(k.typed), 1) << k.typed;
    EXPECT_EQ(g_boxes, k.boxes) << k.typed;
    EXPECT_STREQ(FileOps().target, "A:\\KEEP\\") << k.typed;
  }
  EXPECT_FALSE(std::filesystem::exists(A("NEW")));
}

TEST_F(FileOperations, AMoveToAMissingDirectoryAsksOnceAndMovesBoth) {
  fileops::g_box_answer = ID_YES;
  ASSERT_EQ(Run(kFileOpMove, "a:\\new", {"A:\\SRC\\A.TXT", "A:\\SRC\\B.TXT"}), 0);
  EXPECT_EQ(g_boxes, (std::vector<std::string>{Box("ファイル移動"_sj, "ディレクトリが存在しません、作成しますか"_sj)}));
  EXPECT_EQ(Tree("A:\\NEW"), (Rows{"A.TXT", "B.TXT"}));
  EXPECT_EQ(Tree("A:\\SRC"), (Rows{"SUB\\", "SUB\\C.TXT"}));
  // The source was written at second 31; DOS keeps seconds in steps of two, so 31 / 2 = 15 is
  // stored and reads back as 30.
  EXPECT_EQ(DosStamp("A:\\NEW\\A.TXT"), std::make_pair(fileops::kSourceTime, fileops::kSourceDate));
}

TEST_F(FileOperations, AMoveStopsAtTheFirstFailedCopyWithThatItemAndTheLaterOnesInPlace) {
  HostWrite(A("DEST/B.TXT"), "old b");
  // The read-only B.TXT at the destination makes the second item fail after the first has already
  // moved.
  MakeReadOnly("DEST/B.TXT");
  EXPECT_EQ(Run(kFileOpMove, "A:\\DEST\\", {"A:\\SRC\\A.TXT", "A:\\SRC\\B.TXT", "A:\\SRC\\SUB"}), 1);
  EXPECT_EQ(g_boxes, (std::vector<std::string>{"Error|Cannot Open File"}));
  EXPECT_EQ(Tree("A:\\DEST"), (Rows{"A.TXT", "B.TXT"}));
  EXPECT_EQ(DosRead("A:\\DEST\\B.TXT"), "old b");
  EXPECT_EQ(Tree("A:\\SRC"), (Rows{"B.TXT", "SUB\\", "SUB\\C.TXT"}));
  EXPECT_EQ(DosRead("A:\\SRC\\B.TXT"), "bravo");
}

TEST_F(FileOperations, CopyTakesFilesAndTreesAndStopsAtAFailure) {
  EXPECT_EQ(Run(kFileOpCopy, "A:\\DEST", {"A:\\SRC\\A.TXT", "A:\\SRC\\SUB"}), 0);
  EXPECT_EQ(Tree("A:\\DEST"), (Rows{"A.TXT", "SUB\\", "SUB\\C.TXT"}));
  EXPECT_EQ(Tree("A:\\SRC").size(), 4u);
  // Into its own directory: refused, the rest not tried.
  EXPECT_EQ(Run(kFileOpCopy, "A:\\SRC", {"A:\\SRC\\A.TXT", "A:\\SRC\\B.TXT"}), 1);
  // Both items would be copied onto themselves, so a single box proves that the second was not
  // reached.
  EXPECT_EQ(g_boxes, (std::vector<std::string>{"Error|Cannot Copy File Onto Itself"}));
  EXPECT_EQ(DosRead("A:\\SRC\\A.TXT"), "alpha bytes");
}

TEST_F(FileOperations, DeleteGoesOnPastWhatCannotGo) {
  HostWrite(A("SRC/SUB/RO.TXT"), "kept");
  MakeReadOnly("SRC/SUB/RO.TXT");
  // A hundred sibling directories, with a file in D99, make a delete that skips entries during its
  // walk show up as a DEL left behind.
  for (int i = 0; i < 100; ++i) std::filesystem::create_directories(A("DEL/D" + std::to_string(i)));
  HostWrite(A("DEL/D99/LAST.TXT"), "x");
  // The answer is 0 and no box appears even though RO.TXT kept SUB and SRC from going.
  EXPECT_EQ(Run(kFileOpDelete, "", {"A:\\SRC", "A:\\DEL"}), 0);
  EXPECT_EQ(Tree("A:\\SRC"), (Rows{"SUB\\", "SUB\\RO.TXT"}));
  EXPECT_FALSE(std::filesystem::exists(A("DEL")));
  EXPECT_TRUE(g_boxes.empty());
}

// Stand-ins for the dust bag's helpers: names of a fixed stem from the record's counter up,
// past those that exist, and an entry holding the data only.
std::vector<std::string> g_dust_calls;
// Any answer but kOk from GetAttributes counts as a free name. The counter ends one past the name
// chosen: with .000 taken, a count from 0 gives .001 and leaves 2.
int32_t FixedStem(LParam a) {
  DustEntryName* name = LParamToPtr<DustEntryName>(a);
  uint8_t attributes = 0;
  do {
    std::snprintf(name->path, sizeof name->path, "A:\\DUST\\1ca351ef.%03d", name->counter++);
  } while (dos::GetAttributes(name->path, &attributes) == dos::kOk);
  return 0;
}
// Serves both directions, since the record carries both paths. CopyFileKeepTime takes the
// destination first, and its result goes back to the operation, which keeps the entry when a
// restore fails.
int32_t CopyBack(LParam a) {
  const auto* c = LParamToPtr<DustCopy>(a);
  g_dust_calls.push_back(std::string(c->from) + ">" + c->to);
  return CopyFileKeepTime(c->to, c->from);
}

TEST_F(FileOperations, IntoTheDustBagEachEntryTakesAFreshNameAndTheSourceGoes) {
  std::filesystem::create_directories(A("DUST"));
  HostWrite(A("DUST/1ca351ef.000"), "older entry");
  HostWrite(A("SRC/RO.TXT"), "read-only");
  MakeReadOnly("SRC/RO.TXT");
  // The list is shared by the tests and not cleared by the set-up, so each test that reads it
  // empties it first.
  g_dust_calls.clear();
  SetLateCall(LateCall::kMakeDustEntryName, FixedStem);
  SetLateCall(LateCall::kCopyFileToDust, CopyBack);
  // A source that cannot be deleted stays, its new entry goes, and the operation ends.
  EXPECT_EQ(Run(kFileOpToDust, "A:\\DUST\\", {"A:\\SRC\\A.TXT", "A:\\SRC\\RO.TXT", "A:\\SRC\\B.TXT"}), 0);
  // RO.TXT was copied to .002 before its delete failed; B.TXT has no call because the batch ended
  // there, although Run still answered 0.
  EXPECT_EQ(g_dust_calls, (Rows{"A:\\SRC\\A.TXT>A:\\DUST\\1ca351ef.001", "A:\\SRC\\RO.TXT>A:\\DUST\\1ca351ef.002"}));
  EXPECT_EQ(Tree("A:\\DUST"), (Rows{"1CA351EF.000", "1CA351EF.001"}));
  EXPECT_EQ(DosRead("A:\\DUST\\1CA351EF.000"), "older entry");
  EXPECT_EQ(Tree("A:\\SRC"), (Rows{"B.TXT", "RO.TXT", "SUB\\", "SUB\\C.TXT"}));
}

TEST_F(FileOperations, OutOfTheDustBagARestoredEntryGoesAndAFailedOneStays) {
  std::filesystem::create_directories(A("DUST"));
  HostWrite(A("DUST/E.000"), "restored");
  HostWrite(A("DUST/E.001"), "kept");
  g_dust_calls.clear();
  SetLateCall(LateCall::kCopyFileFromDust, CopyBack);
  // Each item is "entry,destination". The failing one comes first to show that, unlike the way in,
  // the batch carries on; the item without a comma leads to no copy call.
  EXPECT_EQ(Run(kFileOpFromDust, "A:\\DUST\\", {"E.001,A:\\NONE\\X.TXT", "E.000,A:\\DEST\\R.TXT", "NO COMMA"}), 0);
  EXPECT_EQ(g_dust_calls, (Rows{"A:\\DUST\\E.001>A:\\NONE\\X.TXT", "A:\\DUST\\E.000>A:\\DEST\\R.TXT"}));
  EXPECT_EQ(Tree("A:\\DUST"), Rows{"E.001"});
  EXPECT_EQ(DosRead("A:\\DEST\\R.TXT"), "restored");
}

TEST_F(FileOperations, WithoutTheDustBagsHelpersNothingMoves) {
  std::filesystem::create_directories(A("DUST"));
  // With no helper installed the answer is still 0, so only the tree and the source's bytes show
  // that nothing was done.
  EXPECT_EQ(Run(kFileOpToDust, "A:\\DUST\\", {"A:\\SRC\\A.TXT"}), 0);
  EXPECT_EQ(Run(kFileOpFromDust, "A:\\DUST\\", {"X.000,A:\\SRC\\A.TXT"}), 0);
  EXPECT_TRUE(Tree("A:\\DUST").empty());
  EXPECT_EQ(DosRead("A:\\SRC\\A.TXT"), "alpha bytes");
}

}  // namespace
