// Who may make a group commit over keyed files, and what stands in its way:
// group commits need write access to the folder that holds the files (the
// count and the journal folders are made there) and are made only by the
// account that owns the files; what another account left where the count
// or a journal folder goes is named, with whose it is, and keeps only group
// commits off the file; what the account itself left there is cleared at
// the next open.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/btrieve/btr_test_util.h"
#include "tests/platform/btrieve/rows_on_disk.h"
#include "tests/support/other_account.h"

namespace {

using namespace btrieve;
using btrtest::BtrFile;
using btrtest::Seg;
using testsupport::other_gid;
using testsupport::other_uid;
using testsupport::run_as_other;

// Answers of a group over both files: 'o' open failed, else End
// Transaction's status; and a plain insert into the second file.
struct Answers {
  int end = -1;
  int insert = -1;
};

// The group (both group records to 0001) and then a plain insert, by the
// account running it; its answers as the exit code: end * 8 + (insert != 0).
int group_then_insert(const std::vector<std::string>& paths) {
  std::vector<std::unique_ptr<BtrFile>> files = btrtest::open_all(paths);
  if (files.empty()) return 255;
  if (files[0]->call(kBeginTransaction, 0, 0)) return 254;
  for (auto& f : files) {
    if (f->get(kGetEqual, 0, "grp ") || f->update("grp 0001")) return 253;
  }
  int end = files[0]->call(kEndTransaction, 0, 0);
  if (end != 0) files[0]->call(kAbortTransaction, 0, 0);
  int insert = files[1]->insert("ins 0001");
  // The status fits: 0, 2 or 94.
  return (end == 94 ? 3 : end == 2 ? 2 : end == 0 ? 0 : 1) * 8 + (insert != 0);
}

Answers decode(int code) {
  static const int ends[] = {0, -1, 2, 94};
  return {code < 0 || code >= 32 ? -2 : ends[code / 8], code < 0 || code >= 32 ? -2 : code % 8};
}

class GroupAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "another account is reached through root";
    m_folder = m_dir.file("data");
    ASSERT_EQ(mkdir(m_folder.c_str(), 0700), 0);
  }
  // The two files, with their group records, owned by `uid`.
  void make_files(uid_t uid, gid_t gid, mode_t mode) {
    for (int i = 0; i < 2; ++i) {
      m_paths.push_back(m_folder + "/F" + std::to_string(i) + "0.DBX");
      {
        BtrFile f;
        ASSERT_EQ(f.create(m_paths.back(), btrtest::create_buffer(8, 512, 0, {{Seg{1, 4, 0}}})), 0);
        ASSERT_EQ(f.open(m_paths.back()), 0);
        ASSERT_EQ(f.insert("grp 0000"), 0);
      }
      ASSERT_EQ(chown(m_paths.back().c_str(), uid, gid), 0);
      ASSERT_EQ(chmod(m_paths.back().c_str(), mode), 0);
    }
  }
  bool nothing_committed() {
    return btrtest::record_on_disk(m_paths[0], "grp ") == "grp 0000" &&
           btrtest::record_on_disk(m_paths[1], "grp ") == "grp 0000";
  }
  bool left(const std::string& name) {
    return std::filesystem::exists(std::filesystem::symlink_status(m_folder + "/" + name));
  }

  btrtest::TempDir m_dir;
  std::string m_folder;
  std::vector<std::string> m_paths;
};

TEST_F(GroupAccess, NeedsWriteAccessToTheFolder) {
  // The files are the other account's; the folder is root's, which that
  // account may read but not write (SQLite's log and index are there
  // already, the other account's).
  make_files(other_uid(), other_gid(), 0600);
  for (const char* beside : {"-wal", "-shm"}) {
    for (const std::string& p : m_paths) {
      std::string f = p + beside;
      FILE* out = std::fopen(f.c_str(), "a");
      ASSERT_NE(out, nullptr);
      std::fclose(out);
      ASSERT_EQ(chown(f.c_str(), other_uid(), other_gid()), 0);
    }
  }
  ASSERT_EQ(chmod(m_dir.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(m_folder.c_str(), 0755), 0);
  testing::internal::CaptureStderr();
  Answers a = decode(run_as_other([&] { return group_then_insert(m_paths); }));
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(a.end, kIoError);
  EXPECT_EQ(a.insert, 0) << "a write of one file needs no group";
  EXPECT_TRUE(nothing_committed());
  EXPECT_NE(said.find(m_paths[0] + "-tx.shm left alone: not mapped by this process"), std::string::npos) << said;
  EXPECT_FALSE(left("F00.DBX-tx.shm") || left("F00.DBX-tx.d") || left("F10.DBX-tx.d"));
}

TEST_F(GroupAccess, IsMadeOnlyByTheAccountThatOwnsTheFiles) {
  // Root's files that the other account may write, in a folder it may write.
  make_files(0, 0, 0666);
  ASSERT_EQ(chmod(m_dir.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(m_folder.c_str(), 01777), 0);
  // Alone, and beside a process of the owner that has the files open (and
  // so their count).
  for (bool owner_holds : {false, true}) {
    std::vector<std::unique_ptr<BtrFile>> held;
    if (owner_holds) held = btrtest::open_all(m_paths);
    testing::internal::CaptureStderr();
    Answers a = decode(run_as_other([&] { return group_then_insert(m_paths); }));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(a.end, kPermissionError) << owner_holds;
    // (Beside root's process the other account cannot write SQLite's index, which root made.)
    if (!owner_holds) {
      EXPECT_EQ(a.insert, 0);
    }
    EXPECT_TRUE(nothing_committed()) << owner_holds;
    EXPECT_NE(said.find("group commits over this file are for its own account"), std::string::npos) << said;
    EXPECT_FALSE(left("F00.DBX-tx.d") || left("F10.DBX-tx.d")) << owner_holds;
  }
}

// In a shared sticky folder, what another account (here root) put where
// the count or a journal folder of the other account's file goes: its
// owner cannot remove it. The file is served; only group commits over it
// are refused, with a message naming whose it is.
TEST_F(GroupAccess, AnotherAccountsThingInTheWayIsNamedAndKeepsOnlyGroupsOff) {
  make_files(other_uid(), other_gid(), 0600);
  ASSERT_EQ(chmod(m_dir.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(m_folder.c_str(), 01777), 0);
  struct Thing {
    const char* name;
    std::function<void(const std::string&)> plant;
  } things[] = {
      {"F10.DBX-tx.d", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0755), 0); }},
      {"F10.DBX-tx.shm",
       [](const std::string& p) {
         FILE* f = std::fopen(p.c_str(), "w");
         ASSERT_NE(f, nullptr);
         std::fclose(f);
         chmod(p.c_str(), 0600);
       }},
  };
  for (const Thing& t : things) {
    std::string at = m_folder + "/" + t.name;
    t.plant(at);
    testing::internal::CaptureStderr();
    Answers a = decode(run_as_other([&] { return group_then_insert(m_paths); }));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(a.end, kIoError) << t.name;
    EXPECT_EQ(a.insert, 0) << t.name;
    EXPECT_TRUE(nothing_committed()) << t.name;
    EXPECT_NE(said.find(at + " left alone: of account root (0)"), std::string::npos) << t.name << ": " << said;
    EXPECT_TRUE(left(t.name)) << t.name;
    // Once its owner has removed it, groups commit again.
    std::filesystem::remove(at);
    EXPECT_EQ(decode(run_as_other([&] { return group_then_insert(m_paths); })).end, 0) << t.name;
    EXPECT_EQ(btrtest::record_on_disk(m_paths[1], "grp "), "grp 0001") << t.name;
    for (const std::string& p : m_paths) {
      BtrFile f;
      ASSERT_EQ(f.open(p), 0);
      ASSERT_EQ(f.get(kGetEqual, 0, "grp "), 0);
      ASSERT_EQ(f.update("grp 0000"), 0);
      while (f.get(kGetEqual, 0, "ins ") == 0) ASSERT_EQ(f.remove(), 0);
    }
  }
}

// What the account itself left where the count goes (a count others may
// read, a link, a folder) is cleared by the next open, and groups commit.
TEST_F(GroupAccess, ItsOwnLeftoversAreClearedAtTheNextOpen) {
  make_files(0, 0, 0600);
  const std::string counter = m_paths[1] + "-tx.shm";
  struct Leftover {
    const char* what;
    std::function<void()> plant;
  } leftovers[] = {
      {"a count others may read",
       [&] {
         FILE* f = std::fopen(counter.c_str(), "w");
         ASSERT_NE(f, nullptr);
         std::fclose(f);
         ASSERT_EQ(chmod(counter.c_str(), 0644), 0);
       }},
      {"a link", [&] { ASSERT_EQ(symlink(m_paths[0].c_str(), counter.c_str()), 0); }},
      {"a folder", [&] { ASSERT_EQ(mkdir(counter.c_str(), 0700), 0); }},
  };
  int round = 0;
  for (const Leftover& l : leftovers) {
    l.plant();
    {
      std::vector<std::unique_ptr<BtrFile>> files = btrtest::open_all(m_paths);
      ASSERT_EQ(files.size(), 2u) << l.what;
      ASSERT_EQ(files[0]->call(kBeginTransaction, 0, 0), 0);
      std::string record = "grp 000" + std::to_string(++round);
      for (auto& f : files) {
        ASSERT_EQ(f->get(kGetEqual, 0, "grp "), 0);
        ASSERT_EQ(f->update(record), 0);
      }
      EXPECT_EQ(files[0]->call(kEndTransaction, 0, 0), 0) << l.what;
      EXPECT_EQ(btrtest::record_on_disk(m_paths[1], "grp "), record) << l.what;
    }
    EXPECT_FALSE(left("F10.DBX-tx.shm")) << l.what;
    EXPECT_TRUE(std::filesystem::exists(m_paths[0])) << l.what;
  }
}

}  // namespace
