/*
 * Exercises the copy that splits a file over several floppies and joins it again, using a
 * simulated drive A: and a scripted person who changes the disks. A test installs a handler with
 * run_by, which has to come before the copy. For each message box, DiskOperator records it, takes
 * the disk number from its text and lets the handler swap volumes before the answer goes back, so
 * the copy finds the new disk when it resumes. The tests then compare the volumes' files, their
 * CONTROL records and the sequence of box texts.
 */
#include "common/util/file/multi_volume.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "common/util/file/volume_record.h"
#include "file_fixture.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"

namespace {

namespace pw = platform::win;
using filetest::pattern_bytes;

// The person at the machine: sees every box, and answers it through the
// test's handler with the disk number the box asks for (0 when none).
class DiskOperator : public pw::AnswerSource {
 public:
  using Handler = std::function<int(const pw::MessageBoxRequest&, int disk)>;
  explicit DiskOperator(Handler handler) : m_handler(std::move(handler)) {}
  int answer(const pw::MessageBoxRequest& box) override {
    // Recorded before the handler runs, so the box at which a handler cancels is in the list too.
    m_shown.push_back(box);
    return m_handler(box, disk_asked(box.text));
  }
  const std::vector<pw::MessageBoxRequest>& shown() const { return m_shown; }

 private:
  static int disk_asked(const std::string& text) {
    // atoi skips the blank after "No." and stops at the first non-digit, so "No. 2(" gives 2.
    // Reports carry no "No." and give 0, which is how handlers tell them from disk prompts.
    size_t at = text.find("No.");
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + 3);
  }
  Handler m_handler;
  std::vector<pw::MessageBoxRequest> m_shown;
};

class MultiVolumeTest : public filetest::DriveTest {
 protected:
  // Puts back the source that was active before the first run_by, so that no operator of this test
  // answers boxes in a later one.
  ~MultiVolumeTest() override { pw::set_answer_source(m_previous); }

  // Installs the operator for the next copy.
  DiskOperator& run_by(DiskOperator::Handler handler) {
    m_operator = std::make_shared<DiskOperator>(std::move(handler));
    auto previous = pw::set_answer_source(m_operator);
    // A second run_by gets the first operator as previous; keeping the earlier value stops the
    // destructor from restoring that one.
    if (!m_previous) m_previous = previous;
    return *m_operator;
  }
  // Puts disk n of a set into drive A:, making a blank one the first time.
  void insert(const std::string& set, int disk) {
    // The volume is named after the set and the number, for example "save-2", so asking for the
    // same pair again brings back the disk with its contents. That is what lets a restore read
    // what a save wrote.
    m_drives.insert('A', m_drives.make_volume(set + "-" + std::to_string(disk)));
  }
  // Answers OK to every box, changing to the disk asked for.
  DiskOperator::Handler change_disks(const std::string& set) {
    // The set name is captured by value because the handler is stored and called long after this
    // function has returned.
    return [this, set](const pw::MessageBoxRequest&, int disk) {
      if (disk > 0) insert(set, disk);
      return pw::IDOK;
    };
  }
  std::string disk_file(const std::string& set, int disk, const std::string& name) {
    // Reads the volume's own folder rather than A:, so a disk can be examined when another one is
    // in the drive. A file that cannot be opened gives an empty string.
    std::ifstream in(m_drives.root() / "volumes" / (set + "-" + std::to_string(disk)) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  VolumeControlRecord control(const std::string& set, int disk) {
    std::string bytes = disk_file(set, disk, "CONTROL");
    VolumeControlRecord r{};
    // A wrong size is recorded as a failure but does not stop the function; the min below then
    // keeps memcpy inside both buffers, and the zeroed record fills the rest.
    EXPECT_EQ(bytes.size(), sizeof r);
    std::memcpy(&r, bytes.data(), std::min(bytes.size(), sizeof r));
    return r;
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    // Covers just the current operator: after a second run_by the boxes of the earlier copy are
    // gone from here.
    for (const auto& b : m_operator->shown()) out.push_back(b.text);
    return out;
  }

  std::shared_ptr<DiskOperator> m_operator;
  std::shared_ptr<pw::AnswerSource> m_previous;
};

TEST_F(MultiVolumeTest, ThreeDiskSaveAndRestore) {
  std::string data = pattern_bytes(150000);
  write("C:\\DATA\\BIG.DAT", data);
  run_by(change_disks("save"));
  // Of the 60018 bytes of capacity, 18 go to the control record, which leaves 60000 for data:
  // 150000 bytes become 60000, 60000 and 30000.
  EXPECT_TRUE(FileCopyMultiVolume(0, "cap", "C:\\DATA\\BIG.DAT", "A:\\BIG.DAT", "売上", 60018));
  EXPECT_EQ(texts(), (std::vector<std::string>{"[売上] フロッピー No. 1を\nセットして下さい。",
                                               "[売上] フロッピー No. 2(保存用)を\nセットして下さい。",
                                               "[売上] フロッピー No. 3(保存用)を\nセットして下さい。"}));
  // The low four bits of a box style hold its button set; the mask drops the icon and
  // default-button bits.
  EXPECT_EQ(m_operator->shown()[0].style & 0xF, pw::MB_OKCANCEL);
  EXPECT_EQ(m_operator->shown()[1].style & 0xF, pw::MB_OKCANCEL) << "the operator may stop at any disk";
  const size_t parts[] = {60000, 60000, 30000};
  size_t at = 0;
  for (int disk = 1; disk <= 3; ++disk) {
    EXPECT_EQ(disk_file("save", disk, "BIG.DAT"), data.substr(at, parts[disk - 1])) << disk;
    at += parts[disk - 1];
    VolumeControlRecord r = control("save", disk);
    // The name field is 12 bytes, padded with NULs and without a guaranteed terminator. The
    // explicit length keeps the five padding bytes in the comparison.
    EXPECT_EQ(std::string(r.FileName, sizeof r.FileName), std::string("BIG.DAT\0\0\0\0\0", 12));
    EXPECT_EQ(r.Reserved, 0);
    EXPECT_EQ(r.TotalSize, 150000u);
    EXPECT_EQ(r.DiskNumber, disk);
  }

  // Different contents beforehand prove that the restore really replaced the file.
  write("C:\\DATA\\BIG.DAT", "the old file");
  run_by(change_disks("save"));
  EXPECT_TRUE(FileCopyMultiVolume(0, "cap", "A:\\BIG.DAT", "C:\\DATA\\BIG.DAT", "売上", 60018));
  EXPECT_EQ(read("C:\\DATA\\BIG.DAT"), data);
  // The folder must hold nothing else, so no working file may stay behind after a restore.
  EXPECT_EQ(names_in("C:\\DATA"), std::vector<std::string>{"BIG.DAT"});
  EXPECT_EQ(texts(), (std::vector<std::string>{"[売上] フロッピー No. 1(セット用)を\nセットして下さい。",
                                               "[売上] フロッピー No. 2(セット用)を\nセットて下さい。",
                                               "[売上] フロッピー No. 3(セット用)を\nセットて下さい。"}));
}

// Starts from a finished three-disk save, an older file at the destination and an empty drive, so
// a restore has to ask for its first disk and any change to the destination shows.
class SavedSetTest : public MultiVolumeTest {
 protected:
  void SetUp() override {
    m_data = pattern_bytes(150000, 3);
    write("C:\\DATA\\BIG.DAT", m_data);
    run_by(change_disks("set"));
    ASSERT_TRUE(FileCopyMultiVolume(0, "cap", "C:\\DATA\\BIG.DAT", "A:\\BIG.DAT", "T", 60018));
    write("C:\\DATA\\BIG.DAT", "the old file");
    m_drives.eject('A');
  }
  std::string m_data;
};

TEST_F(SavedSetTest, InterruptedRestoreLeavesTheOldDestination) {
  run_by([this](const pw::MessageBoxRequest&, int disk) {
    // By now disks 1 and 2 have delivered 120000 bytes, yet none of them may have reached the old
    // file.
    if (disk == 3) return pw::IDCANCEL;
    insert("set", disk);
    return pw::IDOK;
  });
  EXPECT_FALSE(FileCopyMultiVolume(0, "cap", "A:\\BIG.DAT", "C:\\DATA\\BIG.DAT", "T", 60018));
  EXPECT_EQ(read("C:\\DATA\\BIG.DAT"), "the old file");
  EXPECT_EQ(names_in("C:\\DATA"), std::vector<std::string>{"BIG.DAT"});
}

TEST_F(SavedSetTest, RestoreThatCannotWriteLeavesTheOldDestination) {
  run_by(change_disks("set"));
  {
    // The limit is passed during disk 2, after 60000 bytes from disk 1 and 40000 more. The block
    // ends it before the destination is examined.
    filetest::FileSizeLimit limit(100000);
    EXPECT_FALSE(FileCopyMultiVolume(0, "cap", "A:\\BIG.DAT", "C:\\DATA\\BIG.DAT", "T", 60018));
  }
  EXPECT_EQ(texts().back(), "ファイル[C:\\DATA\\BIG.DAT]を、\n書き込み出来ません。");
  EXPECT_EQ(read("C:\\DATA\\BIG.DAT"), "the old file");
  EXPECT_EQ(names_in("C:\\DATA"), std::vector<std::string>{"BIG.DAT"});
}

TEST_F(SavedSetTest, AWrongDiskIsAskedForAgainWithoutAMessage) {
  int prompts = 0;
  run_by([&](const pw::MessageBoxRequest&, int disk) {
    // The first time disk 1 is asked for, disk 2 goes in.
    insert("set", disk == 1 && prompts++ == 0 ? 2 : disk);
    return pw::IDOK;
  });
  EXPECT_TRUE(FileCopyMultiVolume(0, "cap", "A:\\BIG.DAT", "C:\\DATA\\BIG.DAT", "T", 60018));
  EXPECT_EQ(read("C:\\DATA\\BIG.DAT"), m_data);
  auto shown = texts();
  // The prompts are for disks 1, 1, 2 and 3. A report about the wrong disk would make a fifth box.
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0], shown[1]);
}

TEST_F(SavedSetTest, DiskProblemsAreReportedAndTheDiskAskedForAgain) {
  // Disk 1 without its control file, then with an unreadable (short) one,
  // then a blank disk, then the right one.
  auto broken = m_drives.make_volume("broken");
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // disk is used.
  std::ofstream(broken / "BIG.DAT") << "part";
  auto short_control = m_drives.make_volume("short");
  std::ofstream(short_control / "BIG.DAT") << "part";
  std::ofstream(short_control / "CONTROL") << "short";
  auto blank = m_drives.make_volume("blank");
  int prompt = 0;
  run_by([&](const pw::MessageBoxRequest& box, int disk) {
    if (disk == 0) return pw::IDOK;  // a report
    if (disk == 1) {
      // Counts just the prompts for disk 1, not the reports in between, so each new prompt brings
      // the next disk in the list.
      ++prompt;
      if (prompt == 1) m_drives.insert('A', broken);
      if (prompt == 2) m_drives.insert('A', short_control);
      if (prompt == 3) m_drives.insert('A', blank);
      if (prompt == 4) insert("set", 1);
      return pw::IDOK;
    }
    insert("set", disk);
    return pw::IDOK;
  });
  EXPECT_TRUE(FileCopyMultiVolume(0, "cap", "A:\\BIG.DAT", "C:\\DATA\\BIG.DAT", "T", 60018));
  auto shown = texts();
  // Prompts have even indexes and reports odd ones up to the good disk at index 6. Stopping here
  // keeps the indexing below within bounds.
  ASSERT_GE(shown.size(), 7u);
  EXPECT_EQ(shown[1], "ファイル[A:\\CONTROL]を、\nオープン出来ません。");
  EXPECT_EQ(shown[3], "[ﾏﾙﾁ･ﾎﾞｫﾘｭｰﾑ･ﾍｯﾀﾞｰ]を、\n読み込み出来ません。");
  // The blank disk lacks both files, yet the report names BIG.DAT: the data file is looked for
  // before CONTROL.
  EXPECT_EQ(shown[5], "ファイル[A:\\BIG.DAT]が、\n有りません。");
  EXPECT_EQ(read("C:\\DATA\\BIG.DAT"), m_data);
}

struct SingleDiskCase {
  const char* name;
  size_t size;
  uint32_t capacity;
};

// Failure output names the case.
void PrintTo(const SingleDiskCase& c, std::ostream* os) { *os << c.name; }

// Covers files that need one disk. In "exactly_full", 60000 bytes and the 18-byte record fill
// 60018 exactly, and no second disk may be asked for.
class SingleDisk : public MultiVolumeTest, public ::testing::WithParamInterface<SingleDiskCase> {};

TEST_P(SingleDisk, SavesOnOneDiskAndRestores) {
  std::string data = pattern_bytes(GetParam().size);
  write("C:\\SMALL.DAT", data);
  run_by(change_disks("one"));
  EXPECT_TRUE(FileCopyMultiVolume(0, "cap", "C:\\SMALL.DAT", "A:\\SMALL.DAT", "T", GetParam().capacity));
  EXPECT_EQ(texts().size(), 1u);
  EXPECT_EQ(disk_file("one", 1, "SMALL.DAT"), data);
  EXPECT_EQ(control("one", 1).TotalSize, GetParam().size);
  EXPECT_EQ(control("one", 1).DiskNumber, 1);
  // With the source gone, the comparison after the restore cannot pass on the file left from
  // before.
  std::filesystem::remove(native("C:\\SMALL.DAT"));
  run_by(change_disks("one"));
  EXPECT_TRUE(FileCopyMultiVolume(0, "cap", "A:\\SMALL.DAT", "C:\\SMALL.DAT", "T", GetParam().capacity));
  EXPECT_EQ(read("C:\\SMALL.DAT"), data);
}

INSTANTIATE_TEST_SUITE_P(Cases, SingleDisk,
                         ::testing::Values(SingleDiskCase{"floppy", 3000, 1474560}, SingleDiskCase{"empty", 0, 1474560},
                                           SingleDiskCase{"exactly_full", 60000, 60018}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MultiVolumeTest, FilesAlreadyOnTheDiskTakeRoom) {
  write("C:\\F.DAT", pattern_bytes(100000));
  // Disk 1 goes in before the copy so that OLD.TXT can be written through A:. The handler then
  // leaves it there and changes disks from number 2 on.
  insert("used", 1);
  write("A:\\OTHER\\OLD.TXT", std::string(10000, 'o'));
  run_by([this](const pw::MessageBoxRequest&, int disk) {
    if (disk > 1) insert("used", disk);
    return pw::IDOK;
  });
  EXPECT_TRUE(FileCopyMultiVolume(0, "cap", "C:\\F.DAT", "A:\\F.DAT", "T", 60018));
  // 60018 less the 18-byte record and the 10000 bytes of OLD.TXT leaves 50000; the other half goes
  // to disk 2.
  EXPECT_EQ(disk_file("used", 1, "F.DAT").size(), 50000u);
  EXPECT_EQ(disk_file("used", 2, "F.DAT").size(), 50000u);
}

// Disks that hold nothing (already full): the operator stops at the next
// prompt, and the copy fails.
TEST_F(MultiVolumeTest, FullDisksLetTheOperatorStop) {
  write("C:\\F.DAT", pattern_bytes(1000));
  int prompts = 0;
  run_by([&](const pw::MessageBoxRequest&, int disk) {
    if (disk > 0) insert("full", disk);
    // Accepts disks 1 to 3 and cancels at the fourth box. The disk number goes up although nothing
    // was stored, and the capacity of 10 is smaller than the control record alone.
    return ++prompts < 4 ? pw::IDOK : pw::IDCANCEL;
  });
  EXPECT_FALSE(FileCopyMultiVolume(0, "cap", "C:\\F.DAT", "A:\\F.DAT", "T", 10));
  EXPECT_EQ(prompts, 4);
  EXPECT_EQ(texts().back(), "[T] フロッピー No. 4(保存用)を\nセットして下さい。");
}

// One byte a disk: the set would need more disks than the one-byte disk
// number counts, so the copy stops at disk 255 with a failure.
TEST_F(MultiVolumeTest, MoreThan255DisksStopWithAFailure) {
  // At one byte a disk, 300 bytes would take 300 disks.
  write("C:\\F.DAT", pattern_bytes(300));
  run_by(change_disks("tiny"));
  EXPECT_FALSE(FileCopyMultiVolume(0, "cap", "C:\\F.DAT", "A:\\F.DAT", "T",
                                   static_cast<uint32_t>(sizeof(VolumeControlRecord) + 1)));
  EXPECT_EQ(texts().back(), "ファイル[A:\\F.DAT]を、\n書き込み出来ません。");
  EXPECT_EQ(control("tiny", 255).DiskNumber, 255);
  EXPECT_EQ(disk_file("tiny", 255, "F.DAT").size(), 1u);
}

TEST_F(MultiVolumeTest, NoDiskInTheDriveIsReportedAndAskedForAgain) {
  write("C:\\F.DAT", "data");
  int prompts = 0;
  run_by([&](const pw::MessageBoxRequest&, int disk) {
    // The first prompt is answered with the drive still empty, which leads to the report; the disk
    // goes in at the second prompt for number 1.
    if (disk == 1 && ++prompts == 2) insert("late", 1);
    return pw::IDOK;
  });
  EXPECT_TRUE(FileCopyMultiVolume(0, "cap", "C:\\F.DAT", "A:\\F.DAT", "T", 1474560));
  EXPECT_EQ(texts()[1], "ファイル[A:\\F.DAT]を、\nオープン出来ません。");
  EXPECT_EQ(disk_file("late", 1, "F.DAT"), "data");
}

TEST_F(MultiVolumeTest, CancelAtTheFirstPromptWritesNothing) {
  write("C:\\F.DAT", "data");
  // A disk must be in the drive for the final listing to show that the copy created nothing on it.
  insert("untouched", 1);
  run_by([](const pw::MessageBoxRequest&, int) { return pw::IDCANCEL; });
  EXPECT_FALSE(FileCopyMultiVolume(0, "cap", "C:\\F.DAT", "A:\\F.DAT", "T", 1474560));
  EXPECT_TRUE(names_in("A:\\").empty());
}

TEST_F(MultiVolumeTest, BothSidesMustNotBeOffTheRemovableDriveNorOnIt) {
  write("C:\\F.DAT", "data");
  run_by([](const pw::MessageBoxRequest&, int) { return pw::IDOK; });
  EXPECT_FALSE(FileCopyMultiVolume(0, "cap", "C:\\F.DAT", "C:\\G.DAT", "T", 1474560));
  // The lower-case letter checks that a: and A: count as the same drive.
  EXPECT_FALSE(FileCopyMultiVolume(0, "cap", "a:\\F.DAT", "A:\\G.DAT", "T", 1474560));
  // These two boxes are the whole list, so the refusal comes before any disk prompt.
  EXPECT_EQ(texts(), (std::vector<std::string>{"Form != DRIVE_REMOVABLE && To != DRIVE_REMOVABLE",
                                               "Form == DRIVE_REMOVABLE && To == DRIVE_REMOVABLE"}));
}

// A source that shrinks while it is being saved makes the totals disagree:
// the copy says so and fails instead of reporting success.
TEST_F(MultiVolumeTest, LogicErrorFailsTheCopy) {
  write("C:\\F.DAT", pattern_bytes(150000));
  run_by([this](const pw::MessageBoxRequest&, int disk) {
    // Disk 1 already holds 60000 bytes, so after the cut 10000 are left to read where 90000 were
    // expected.
    if (disk == 2) std::filesystem::resize_file(native("C:\\F.DAT"), 70000);
    if (disk > 0) insert("shrink", disk);
    return pw::IDOK;
  });
  EXPECT_FALSE(FileCopyMultiVolume(0, "cap", "C:\\F.DAT", "A:\\F.DAT", "T", 60018));
  // rfind from position 0 can match at the very start only, so this tests the prefix and leaves
  // the rest of the text open.
  EXPECT_EQ(texts().back().rfind("Logic Error\n", 0), 0u) << texts().back();
}

using MultiVolumeDeathTest = MultiVolumeTest;

TEST_F(MultiVolumeDeathTest, MissingSourceOfASaveEndsTheProgram) {
  // The statement runs in a child process, so its exit and the installed text check do not affect
  // this one. The last argument is matched against the child's standard error.
  EXPECT_EXIT(
      {
        filetest::ExpectFatalText::install("ファイル[C:\\NONE.DAT]が、\n有りません。");
        FileCopyMultiVolume(0, "cap", "C:\\NONE.DAT", "A:\\NONE.DAT", "T", 1474560);
      },
      ::testing::ExitedWithCode(1), "box-matched");
}

}  // namespace
