// What a group left by a dead writer may and may not do to a file: rows
// that others changed since stay as they were changed, and journals that
// anyone but the file's own account could have written are left alone.
#include <dirent.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/btrieve/group_commit.h"
#include "platform/btrieve/group_counter.h"
#include "tests/platform/btrieve/btr_test_util.h"
#include "tests/platform/btrieve/child_process.h"
#include "tests/platform/btrieve/rows_on_disk.h"

namespace {

using namespace btrieve;
using btrtest::BtrFile;
using btrtest::Child;
using btrtest::Seg;

using btrtest::kill_after_point_of_commit;
using btrtest::rows_on_disk;

bool has_record(const std::map<int64_t, std::string>& rows, const std::string& record) {
  for (const auto& [pos, data] : rows)
    if (data == record) return true;
  return false;
}

void run_sql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// The one journal in the file's journal folder.
std::string only_journal(const std::string& file) {
  std::string found;
  for (const auto& e : std::filesystem::directory_iterator(file + "-tx.d")) {
    EXPECT_TRUE(found.empty());
    found = e.path().string();
  }
  return found;
}

class DeadGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      paths.push_back(dir.file("F" + std::to_string(i) + "0.DBX"));
      BtrFile f;
      ASSERT_EQ(f.create(paths.back(), btrtest::create_buffer(8, 512, 0, {{Seg{1, 4, 0}}})), 0);
      ASSERT_EQ(f.open(paths.back()), 0);
      ASSERT_EQ(f.insert("grp 0000"), 0);
    }
    before_group();
    // The group sets both group records and inserts a key in both files,
    // and dies once the deciding file has committed.
    Child writer([&](Child&) {
      g_group_commit_probe = kill_after_point_of_commit;
      BtrFile a, b;
      if (a.open(paths[0]) || b.open(paths[1]) || a.call(kBeginTransaction, 0, 0)) return 1;
      for (BtrFile* f : {&a, &b}) {
        if (f->get(kGetEqual, 0, "grp ") || f->update("grp 0001") || f->insert("GGGG0001")) return 2;
      }
      return a.call(kEndTransaction, 0, 0) == 0 ? 0 : 3;
    });
    ASSERT_EQ(writer.wait(), -SIGKILL);
    ASSERT_TRUE(has_record(rows_on_disk(paths[0]), "GGGG0001"));
    ASSERT_FALSE(has_record(rows_on_disk(paths[1]), "GGGG0001"));
  }
  virtual void before_group() {}
  btrtest::TempDir dir;
  std::vector<std::string> paths;
};

// The same, with a handle on the second file opened before the group.
class HeldDeadGroup : public DeadGroup {
 protected:
  void before_group() override {
    ASSERT_EQ(holder.open(paths[1]), 0);
    ASSERT_EQ(holder.get(kGetEqual, 0, "grp "), 0);
  }
  BtrFile holder;
};

TEST_F(DeadGroup, IsFinishedWhenEitherFileIsOpened) {
  BtrFile f;
  ASSERT_EQ(f.open(paths[1]), 0);
  auto rows = rows_on_disk(paths[1]);
  EXPECT_TRUE(has_record(rows, "GGGG0001"));
  EXPECT_TRUE(has_record(rows, "grp 0001"));
  struct stat st;
  EXPECT_NE(::stat((paths[1] + "-tx.d").c_str(), &st), 0);
}

TEST_F(DeadGroup, AJournalHalfWrittenByAWriterThatIsGoneGoesAndALiveOnesStays) {
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  const std::string folder = paths[1] + "-tx.d/";
  const std::string id(32, 'a');
  const std::string dead = folder + id + ".new-" + std::to_string(gone);
  const std::string live = folder + id + ".new-" + std::to_string(getppid());
  for (const std::string& p : {dead, live}) {
    FILE* f = std::fopen(p.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    chmod(p.c_str(), 0600);
  }
  BtrFile f;
  ASSERT_EQ(f.open(paths[1]), 0);
  EXPECT_FALSE(std::filesystem::exists(dead));
  EXPECT_TRUE(std::filesystem::exists(live));
  std::filesystem::remove(live);
}

TEST_F(DeadGroup, ChangesCommittedSinceStandWhenItIsFinished) {
  // Written behind the journal's back (as by a write that was already
  // waiting for the dead writer's lock): the group record changed, and a
  // new record at the position the group's insert had.
  auto before = rows_on_disk(paths[1]);
  int64_t next = before.rbegin()->first + 1;
  run_sql(paths[1], "UPDATE rec SET data = CAST('grp 0777' AS BLOB), ver = ver + 1 WHERE data = CAST('grp 0000' AS BLOB);"
                    "INSERT INTO rec(pos, ver, data, k0, s0) VALUES(" + std::to_string(next) +
                    ", 1, CAST('XXXX0001' AS BLOB), CAST('XXXX' AS BLOB), 0)");
  BtrFile f;
  ASSERT_EQ(f.open(paths[1]), 0);
  auto rows = rows_on_disk(paths[1]);
  EXPECT_EQ(rows[next], "XXXX0001");
  EXPECT_TRUE(has_record(rows, "grp 0777"));
  EXPECT_FALSE(has_record(rows, "grp 0001"));
  // The group's own key still comes, at a position of its own.
  EXPECT_TRUE(has_record(rows, "GGGG0001"));
  EXPECT_EQ(f.get(kGetEqual, 0, "GGGG"), 0);
}

// A journal or folder that cannot be read or believed is never "nothing
// to settle": the file answers 2 (with a message naming the journal or
// folder and why) to an open, and to every read and write of a process
// that had it open before, until it is mended; then the group is finished.
TEST_F(HeldDeadGroup, JournalsThatCannotBeReadOrBelievedKeepTheFileUnservedUntilMended) {
  std::string journal = only_journal(paths[1]);
  std::string folder = paths[1] + "-tx.d";
  std::vector<int> spare;  // descriptors taken while the process has none left
  struct Case {
    const char* what;
    const std::string& named;  // what the message names
    const char* why;
    std::function<void()> spoil;
    std::function<void()> mend;
    bool needs_root = false;
  } cases[] = {
      {"journal readable by others", journal, "open to other accounts", [&] { chmod(journal.c_str(), 0644); },
       [&] { chmod(journal.c_str(), 0600); }},
      {"folder open to others", folder, "open to other accounts", [&] { chmod(folder.c_str(), 0777); },
       [&] { chmod(folder.c_str(), 0700); }},
      {"journal through a link", journal, "a link",
       [&] {
         std::filesystem::rename(journal, dir.file("elsewhere"));
         ASSERT_EQ(symlink(dir.file("elsewhere").c_str(), journal.c_str()), 0);
       },
       [&] {
         std::filesystem::remove(journal);
         std::filesystem::rename(dir.file("elsewhere"), journal);
       }},
      {"journal cut short", journal, "damaged",
       [&] {
         std::filesystem::copy_file(journal, dir.file("whole"));
         ASSERT_EQ(truncate(journal.c_str(), 20), 0);
       },
       [&] {
         std::filesystem::remove(journal);
         std::filesystem::rename(dir.file("whole"), journal);
         chmod(journal.c_str(), 0600);
       }},
      {"journal of another account", journal, "not of the data file's account",
       [&] { ASSERT_EQ(lchown(journal.c_str(), geteuid() + 1, static_cast<gid_t>(-1)), 0); },
       [&] { ASSERT_EQ(lchown(journal.c_str(), geteuid(), static_cast<gid_t>(-1)), 0); }, true},
      {"folder of another account", folder, "not of the data file's account",
       [&] { ASSERT_EQ(lchown(folder.c_str(), geteuid() + 1, static_cast<gid_t>(-1)), 0); },
       [&] { ASSERT_EQ(lchown(folder.c_str(), geteuid(), static_cast<gid_t>(-1)), 0); }, true},
      {"process out of descriptors", folder, "Too many open files",
       [&] {
         for (int fd; (fd = dup(0)) >= 0;) spare.push_back(fd);
       },
       [&] {
         for (int fd : spare) ::close(fd);
         spare.clear();
       }},
  };
  for (const Case& c : cases) {
    if (c.needs_root && geteuid() != 0) continue;  // giving a file away needs root
    bool out_of_descriptors = std::string(c.what) == "process out of descriptors";
    testing::internal::CaptureStderr();
    c.spoil();
    // Opened anew (by another process: this one has it open already).
    int opened = -1;
    if (!out_of_descriptors) {
      Child other([&](Child&) {
        BtrFile f;
        return f.open(paths[1]);
      });
      opened = other.wait();
    }
    // Read and written by the holder, which opened it before the group.
    int16_t held_read = holder.get(kGetEqual, 0, "grp ");
    int16_t held_write = holder.insert("HHHH0001");
    c.mend();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(held_read, kIoError) << c.what;
    EXPECT_EQ(held_write, kIoError) << c.what;
    if (!out_of_descriptors) {
      EXPECT_EQ(opened, kIoError) << c.what;
    }
    EXPECT_NE(said.find(c.named + " left alone: " + c.why), std::string::npos) << c.what << ": " << said;
    auto rows = rows_on_disk(paths[1]);
    EXPECT_FALSE(has_record(rows, "GGGG0001")) << c.what;
    EXPECT_FALSE(has_record(rows, "HHHH0001")) << c.what;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(journal))) << c.what;
  }
  // Mended, the same journal finishes the group, for the holder too.
  EXPECT_EQ(holder.get(kGetEqual, 0, "grp "), 0);
  EXPECT_EQ(holder.record(), "grp 0001");
  EXPECT_EQ(holder.get(kGetEqual, 0, "GGGG"), 0);
  EXPECT_FALSE(std::filesystem::exists(folder));
}

// A writer killed after making its journal folder, before or while writing
// its journal, leaves the folder (empty, or with the journal half
// written): it goes at the next open, and for a process that had the file
// open, at its next touch (the writer counted the group before it began).
TEST(KilledGroupWriter, LeavesNoJournalFolderBehind) {
  btrtest::TempDir dir;
  const std::string path = dir.file("F00.DBX");
  {
    BtrFile f;
    ASSERT_EQ(f.create(path, btrtest::create_buffer(8, 512, 0, {{Seg{1, 4, 0}}})), 0);
  }
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  const std::string folder = path + "-tx.d";
  for (bool half_written : {false, true}) {
    auto kill_writer = [&] {
      ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
      if (!half_written) return;
      std::string tmp = folder + "/" + std::string(32, 'b') + ".new-" + std::to_string(gone);
      FILE* f = std::fopen(tmp.c_str(), "w");
      ASSERT_NE(f, nullptr);
      std::fclose(f);
      chmod(tmp.c_str(), 0600);
    };
    kill_writer();
    {
      BtrFile f;
      ASSERT_EQ(f.open(path), 0) << half_written;
      EXPECT_FALSE(std::filesystem::exists(folder)) << "at the open, " << half_written;
      kill_writer();
      LockFile data;
      ASSERT_EQ(data.open(path), 0);
      ASSERT_TRUE(data.try_lock(kOpenLockByte, false));
      GroupCounter count;
      ASSERT_EQ(count.map(path, data), 0);
      ASSERT_TRUE(count.mapped());
      ASSERT_TRUE(count.bump());
      EXPECT_EQ(f.insert("KKKK0001"), 0) << half_written;
      EXPECT_FALSE(std::filesystem::exists(folder)) << "at the touch, " << half_written;
      EXPECT_EQ(f.remove(), 0);
    }
  }
}

// Journals name their files from their own folder: a data folder moved or
// copied whole (a backup) after the writer's death settles where it is now.
TEST_F(DeadGroup, IsFinishedInADataFolderMovedOrCopiedWhole) {
  // The copy first: it leaves the folder as it was, for the move.
  for (bool copy : {true, false}) {
    const std::string there = dir.file(copy ? "copy" : "moved");
    ASSERT_EQ(mkdir(there.c_str(), 0700), 0);
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      if (e.path() == there || e.path().filename().string().rfind("F", 0) != 0) continue;
      std::filesystem::path to = there / e.path().filename();
      if (copy) {
        std::filesystem::copy(e.path(), to, std::filesystem::copy_options::recursive);
      } else {
        std::filesystem::rename(e.path(), to);
      }
    }
    const std::string moved = there + "/F10.DBX";
    ASSERT_TRUE(std::filesystem::exists(moved + "-tx.d")) << copy;
    {
      BtrFile f;
      ASSERT_EQ(f.open(moved), 0) << copy;
      EXPECT_EQ(f.get(kGetEqual, 0, "GGGG"), 0) << copy;
      EXPECT_EQ(f.get(kGetEqual, 0, "grp "), 0) << copy;
      EXPECT_EQ(f.record(), "grp 0001") << copy;
    }
    EXPECT_FALSE(std::filesystem::exists(moved + "-tx.d")) << copy;
    BtrFile first;
    ASSERT_EQ(first.open(there + "/F00.DBX"), 0);
    EXPECT_FALSE(std::filesystem::exists(there + "/F00.DBX-tx.d")) << copy;
  }
}

}  // namespace
