// Files written when binary keys were kept in byte order: they open, are
// served in that order while another process has them open too, and take
// the order by value when one process opens them alone.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/btrieve/btr_test_util.h"
#include "tests/platform/btrieve/child_process.h"

namespace {

using namespace btrieve;
using btrtest::BtrFile;
using btrtest::Child;
using btrtest::Seg;

std::string serial(uint32_t n) {
  std::string r(8, '.');
  for (int i = 0; i < 4; ++i) r[i] = static_cast<char>(n >> (8 * i));
  return r;
}

uint32_t serial_of(const std::string& record) {
  uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(static_cast<uint8_t>(record[i])) << (8 * i);
  return n;
}

std::vector<uint32_t> walk(BtrFile& f) {
  std::vector<uint32_t> out;
  for (int16_t s = f.get(kGetFirst, 0); s == 0; s = f.get(kGetNext, 0)) out.push_back(serial_of(f.record()));
  return out;
}

int64_t sql_value(const std::string& path, const char* query) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, query, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  int64_t v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
  sqlite3_finalize(st);
  sqlite3_close(db);
  return v;
}

class OlderLayout : public ::testing::Test {
 protected:
  // Serials 1 to 600, kept as the first layout kept them: the key column
  // holds the field's bytes.
  void SetUp() override {
    path = dir.file("F050.DBX");
    BtrFile f;
    ASSERT_EQ(f.create(path, btrtest::create_buffer(8, 512, 0, {{Seg{1, 4, kKeyBinary}}})), 0);
    ASSERT_EQ(f.open(path), 0);
    for (uint32_t n = 1; n <= 600; ++n) ASSERT_EQ(f.insert(serial(n)), 0);
    ASSERT_EQ(f.close(), 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "BEGIN; DROP INDEX rec_k0; UPDATE rec SET k0 = substr(data, 1, 4); "
                           "CREATE UNIQUE INDEX rec_k0 ON rec(k0, s0); PRAGMA user_version = 1; COMMIT;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    for (uint32_t n = 1; n <= 600; ++n) by_value.push_back(n);
    by_bytes = by_value;
    std::sort(by_bytes.begin(), by_bytes.end(), [](uint32_t a, uint32_t b) { return serial(a) < serial(b); });
  }
  btrtest::TempDir dir;
  std::string path;
  std::vector<uint32_t> by_value, by_bytes;
};

TEST_F(OlderLayout, OneProcessAloneBringsItToTheOrderByValue) {
  BtrFile f;
  ASSERT_EQ(f.open(path, kOpenReadOnly), 0);
  EXPECT_EQ(walk(f), by_value);
  EXPECT_EQ(sql_value(path, "PRAGMA user_version"), 2);
  ASSERT_EQ(f.get(kGetEqual, 0, serial(256).substr(0, 4)), 0);
  ASSERT_EQ(f.get(kGetNext, 0), 0);
  EXPECT_EQ(serial_of(f.record()), 257u);
  ASSERT_EQ(f.close(), 0);
  ASSERT_EQ(f.open(path), 0);
  EXPECT_EQ(f.insert(serial(300)), kDuplicateKey);
  ASSERT_EQ(f.insert(serial(601)), 0);
  ASSERT_EQ(f.get(kGetLast, 0), 0);
  EXPECT_EQ(serial_of(f.record()), 601u);
}

// The mode of a file `path` once an opener brought it up to date.
unsigned mode_once_up_to_date(const std::string& path) {
  BtrFile f;
  EXPECT_EQ(f.open(path), 0);
  EXPECT_EQ(sql_value(path, "PRAGMA user_version"), 2);
  struct stat st;
  EXPECT_EQ(stat(path.c_str(), &st), 0);
  return st.st_mode & 0777;
}

TEST_F(OlderLayout, BroughtUpToDateByItsOwnAccountItIsKeptToThatAccount) {
  // Made before files were kept to their owner.
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  EXPECT_EQ(mode_once_up_to_date(path), 0600u);
  struct stat st;
  for (const char* beside : {"-wal", "-shm"}) {
    if (stat((path + beside).c_str(), &st) == 0) {
      EXPECT_EQ(st.st_mode & 077, 0u) << beside;
    }
  }
}

TEST_F(OlderLayout, AnotherAccountsFileKeepsItsMode) {
  if (geteuid() != 0) GTEST_SKIP() << "needs an account that may give a file away";
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  ASSERT_EQ(chown(path.c_str(), geteuid() + 1, static_cast<gid_t>(-1)), 0);
  EXPECT_EQ(mode_once_up_to_date(path), 0666u);
}

TEST_F(OlderLayout, SharedWithAnotherProcessItKeepsItsOrderUntilThen) {
  // A process that had the file open before this one came: it holds the
  // open byte, as an opener of the first layout did.
  Child other([this](Child& c) {
    int fd = ::open(path.c_str(), O_RDWR);
    struct flock fl = {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t{1} << 40;
    fl.l_len = 1;
    if (fd < 0 || fcntl(fd, F_OFD_SETLK, &fl) != 0) return 1;
    c.tell('O');
    c.hear();
    return 0;
  });
  ASSERT_EQ(other.receive(), 'O');
  {
    BtrFile f;
    ASSERT_EQ(f.open(path), 0);
    EXPECT_EQ(walk(f), by_bytes);
    ASSERT_EQ(f.insert(serial(601)), 0);
    ASSERT_EQ(f.get(kGetEqual, 0, serial(256).substr(0, 4)), 0);
    EXPECT_EQ(sql_value(path, "PRAGMA user_version"), 1);
  }
  other.send('Q');
  ASSERT_EQ(other.wait(), 0);
  BtrFile f;
  ASSERT_EQ(f.open(path), 0);
  by_value.push_back(601);
  EXPECT_EQ(walk(f), by_value);
}

}  // namespace
