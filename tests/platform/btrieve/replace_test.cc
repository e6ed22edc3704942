// A complete new keyed file put in place of a data file (BTRREPLACE): only
// while neither is open anywhere, and with no opening of the data file
// from that check to the rename, so that no process goes on working on
// the file being replaced.
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/btrieve/btrieve.h"
#include "platform/btrieve/leftovers.h"
#include "tests/platform/btrieve/btr_test_util.h"
#include "tests/platform/btrieve/child_process.h"

namespace {

using namespace btrieve;
using btrtest::BtrFile;
using btrtest::Child;
using btrtest::Seg;

class Replace : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [p, record] : {std::pair{path, "old 0001"}, std::pair{fresh, "new 0001"}}) {
      BtrFile f;
      ASSERT_EQ(f.create(p, btrtest::create_buffer(8, 512, 0, {{Seg{1, 4, 0}}})), 0);
      ASSERT_EQ(f.open(p), 0);
      ASSERT_EQ(f.insert(record), 0);
    }
  }
  void TearDown() override { g_create_probe = nullptr; }

  // A process of its own opens the data file and reads its record: the
  // open's status, then the record's key.
  static std::string open_elsewhere(const std::string& at) {
    Child other([&](Child& me) {
      BtrFile f;
      int16_t s = f.open(at);
      me.tell(static_cast<char>('0' + (s == 0 ? 0 : s == kFileInUse ? 1 : 2)));
      if (s == 0 && f.get(kGetFirst, 0) == 0) {
        for (char c : f.record().substr(0, 3)) me.tell(c);
      }
      return 0;
    });
    std::string said;
    for (char c; (c = other.receive()) != '\0';) said += c;
    other.wait();
    return said;
  }

  btrtest::TempDir dir;
  std::string path = dir.file("F010.DBX");
  std::string fresh = dir.file("F010.DBX~");
};

std::string g_path;
std::string g_seen;

TEST_F(Replace, AnOpenerMeanwhileIsHeldOffAndThenFindsTheNewFile) {
  g_path = path;
  g_seen.clear();
  // Just before the rename another process tries to open the data file.
  g_create_probe = [](int step) {
    if (step == 2) g_seen = open_elsewhere(g_path);
  };
  ASSERT_EQ(BTRREPLACE(fresh.c_str(), path.c_str()), 0);
  EXPECT_EQ(g_seen, "1") << "an open before the rename is refused (85), never served the old file";
  EXPECT_EQ(open_elsewhere(path), "0new");
  EXPECT_FALSE(std::filesystem::exists(fresh));
}

TEST_F(Replace, IsRefusedWhileEitherFileIsOpen) {
  for (const std::string* held : {&path, &fresh}) {
    Child holder([&](Child& me) {
      BtrFile f;
      if (f.open(*held) != 0) return 1;
      me.tell('h');
      me.hear();
      return 0;
    });
    ASSERT_EQ(holder.receive(), 'h');
    EXPECT_EQ(BTRREPLACE(fresh.c_str(), path.c_str()), kFileInUse) << *held;
    holder.send('e');
    EXPECT_EQ(holder.wait(), 0);
    EXPECT_TRUE(std::filesystem::exists(fresh)) << *held;
    EXPECT_EQ(open_elsewhere(path), "0old") << *held;
  }
}

}  // namespace
