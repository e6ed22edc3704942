// What a data file gives away to someone who reads it past the manager:
// nothing to other accounts, never the owner name, and no record of a file
// whose owner mode asks for encryption; files written before that stay
// readable. And the manager takes a caller's data length wherever it lies.
#include <openssl/evp.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/btrieve/owner_secret.h"
#include "tests/platform/btrieve/btr_test_util.h"

namespace {

using namespace btrieve;
using btrtest::BtrFile;
using btrtest::Seg;

// Every byte of the file and of its log, as a reader of the disk sees them.
std::string raw_bytes(const std::string& path) {
  std::string out;
  for (const std::string& p : {path, path + "-wal"}) {
    if (!std::filesystem::exists(p)) continue;
    FILE* f = std::fopen(p.c_str(), "rb");
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

void sql(const std::string& path, const std::string& text) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

int64_t sql_count(const std::string& path, const std::string& query) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &st, nullptr), SQLITE_OK);
  int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
  sqlite3_finalize(st);
  sqlite3_close(db);
  return n;
}

int16_t set_owner(BtrFile& f, const std::string& name, int8_t mode) {
  std::memcpy(f.key, name.c_str(), name.size() + 1);
  return f.call_with(kSetOwner, mode, name + '\0');
}

class DataProtection : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.file("F050.DBX");
    ASSERT_EQ(f.create(path, btrtest::create_buffer(31, 1024, 0, {{Seg{1, 4, 0}}})), 0);
    ASSERT_EQ(f.open(path), 0);
    ASSERT_EQ(f.insert("K001" + std::string("secret brake pad 0001......")), 0);
  }
  btrtest::TempDir dir;
  std::string path;
  BtrFile f;
};

TEST_F(DataProtection, FileAndLogAreTheOwnersAlone) {
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
  ASSERT_EQ(::stat((path + "-wal").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(DataProtection, SealedRecordsAndTheOwnerNameNeverReachTheDisk) {
  ASSERT_EQ(set_owner(f, "4711", kOwnerAllEncrypted), 0);
  ASSERT_EQ(f.insert("K002" + std::string("secret brake pad 0002......")), 0);
  ASSERT_EQ(f.get(kGetEqual, 0, "K001"), 0);
  ASSERT_EQ(f.update("K001" + std::string("secret brake pad 0001 new..")), 0);
  ASSERT_EQ(f.close(), 0);
  std::string raw = raw_bytes(path);
  EXPECT_EQ(raw.find("secret brake"), std::string::npos);
  EXPECT_EQ(raw.find("4711"), std::string::npos);
  // Every sealing has a nonce of its own (GCM must never reuse one).
  EXPECT_EQ(sql_count(path, "SELECT count(DISTINCT substr(data, 1, 12)) FROM rec"), 2);

  // A copy taken away opens for nobody without the name ...
  std::string copy = dir.file("COPY.DBX");
  std::filesystem::copy_file(path, copy);
  BtrFile g;
  EXPECT_EQ(g.open(copy, 0, "4712"), kInvalidOwner);
  EXPECT_EQ(g.open(copy, 0), kInvalidOwner);
  // ... and reads whole with it.
  ASSERT_EQ(g.open(copy, 0, "4711"), 0);
  ASSERT_EQ(g.get(kGetEqual, 0, "K001"), 0);
  EXPECT_EQ(g.record(), "K001secret brake pad 0001 new..");
  ASSERT_EQ(g.get(kGetNext, 0), 0);
  EXPECT_EQ(g.record(), "K002secret brake pad 0002......");
  // Clearing the owner puts the records back in the clear.
  ASSERT_EQ(g.call(kClearOwner, 0, 0), 0);
  ASSERT_EQ(g.close(), 0);
  EXPECT_NE(raw_bytes(copy).find("secret brake pad 0002"), std::string::npos);
}

TEST_F(DataProtection, ReadOnlyWithoutTheNameStaysOutOfSealedRecords) {
  ASSERT_EQ(set_owner(f, "4711", kOwnerReadOnlyEncrypted), 0);
  ASSERT_EQ(f.close(), 0);
  BtrFile g;
  EXPECT_EQ(g.open(path, 0), kInvalidOwner);
  ASSERT_EQ(g.open(path, 0, "4711"), 0);
  ASSERT_EQ(g.get(kGetFirst, 0), 0);
  EXPECT_EQ(g.record().substr(0, 4), "K001");
}

// The stored data of the record at `pos`.
std::string stored_at(const std::string& path, int64_t pos) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, ("SELECT data FROM rec WHERE pos = " + std::to_string(pos)).c_str(), -1, &st, nullptr),
            SQLITE_OK);
  std::string out;
  if (sqlite3_step(st) == SQLITE_ROW) {
    out.assign(static_cast<const char*>(sqlite3_column_blob(st, 0)), static_cast<size_t>(sqlite3_column_bytes(st, 0)));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

void store_at(const std::string& path, int64_t pos, const std::string& data) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE rec SET data = ?2 WHERE pos = ?1", -1, &st, nullptr), SQLITE_OK);
  sqlite3_bind_int64(st, 1, pos);
  sqlite3_bind_blob(st, 2, data.data(), static_cast<int>(data.size()), SQLITE_STATIC);
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST_F(DataProtection, SealedRecordsSwappedInTheFileDoNotReadAsEachOther) {
  ASSERT_EQ(set_owner(f, "4711", kOwnerAllEncrypted), 0);
  ASSERT_EQ(f.insert("K002" + std::string("secret brake pad 0002......")), 0);
  ASSERT_EQ(f.close(), 0);
  std::string first = stored_at(path, 1), second = stored_at(path, 2);
  ASSERT_FALSE(first.empty());
  store_at(path, 1, second);
  store_at(path, 2, first);
  BtrFile g;
  ASSERT_EQ(g.open(path, 0, "4711"), 0);
  EXPECT_EQ(g.get(kGetEqual, 0, "K001"), kIoError);
  EXPECT_EQ(g.get(kGetEqual, 0, "K002"), kIoError);
  // Back in their places they read again.
  ASSERT_EQ(g.close(), 0);
  store_at(path, 1, first);
  store_at(path, 2, second);
  ASSERT_EQ(g.open(path, 0, "4711"), 0);
  ASSERT_EQ(g.get(kGetEqual, 0, "K002"), 0);
  EXPECT_EQ(g.record(), "K002secret brake pad 0002......");
}

// Sealed inserts land where SQLite puts a new row (one past the highest
// position, a freed last place again) and read back from there; a
// duplicate leaves nothing behind. Alone and inside one transaction.
TEST_F(DataProtection, SealedInsertsTakeTheNextPlaceAndReadBack) {
  ASSERT_EQ(set_owner(f, "4711", kOwnerAllEncrypted), 0);
  auto record = [](int i) { return "K0" + std::to_string(i) + "secret brake pad 00" + std::to_string(i) + "......"; };
  struct Step {
    int insert;   // record number inserted
    int remove;   // record number deleted first (0: none)
    int16_t status;
    uint32_t place;  // where SQLite puts it: one past the highest position
  } steps[] = {{12, 0, 0, 2}, {13, 0, 0, 3}, {13, 0, kDuplicateKey, 0}, {14, 0, 0, 4},
               {15, 14, 0, 4}, {16, 12, 0, 5}, {17, 0, 0, 6}};
  for (bool in_transaction : {false, true}) {
    SCOPED_TRACE(in_transaction ? "in a transaction" : "alone");
    if (in_transaction) {
      // The same steps again: records 22.. from place 7 on.
      for (Step& s : steps) {
        s.insert += 10;
        if (s.remove) s.remove += 10;
        if (s.place) s.place += 5;
      }
      ASSERT_EQ(f.call(kBeginTransaction, 0, 0), 0);
    }
    for (const Step& s : steps) {
      if (s.remove) {
        ASSERT_EQ(f.get(kGetEqual, 0, record(s.remove).substr(0, 4)), 0);
        ASSERT_EQ(f.remove(), 0);
      }
      ASSERT_EQ(f.insert(record(s.insert)), s.status) << s.insert;
      if (s.status == 0) {
        EXPECT_EQ(f.position(), s.place) << s.insert;
      }
    }
    if (in_transaction) {
      ASSERT_EQ(f.call(kEndTransaction, 0, 0), 0);
    }
  }
  EXPECT_EQ(sql_count(path, "SELECT count(*) FROM rec"), 9);
  ASSERT_EQ(f.close(), 0);
  BtrFile g;
  ASSERT_EQ(g.open(path, 0, "4711"), 0);
  ASSERT_EQ(g.get(kGetEqual, 0, "K001"), 0);
  for (int i : {13, 15, 16, 17, 23, 25, 26, 27}) {
    ASSERT_EQ(g.get(kGetEqual, 0, record(i).substr(0, 4)), 0) << i;
    EXPECT_EQ(g.record(), record(i));
  }
}

// A record sealed as the files before place-bound seals were: AES-256-GCM
// under the record key, no associated data (sealed here with OpenSSL
// itself).
TEST_F(DataProtection, RecordsSealedWithoutTheirPlaceStillRead) {
  ASSERT_EQ(set_owner(f, "4711", kOwnerAllEncrypted), 0);
  ASSERT_EQ(f.close(), 0);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT owner FROM meta", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  std::string owner(static_cast<const char*>(sqlite3_column_blob(st, 0)), static_cast<size_t>(sqlite3_column_bytes(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  RecordKey key{};
  ASSERT_TRUE(owner_matches(owner, "4711", key));

  const std::string plain = "K001secret brake pad 0001 old..";
  std::string sealed(12 + plain.size() + 16, '\0');
  for (size_t i = 0; i < 12; ++i) sealed[i] = static_cast<char>(0x40 + i);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int n = 0, tail = 0;
  auto* out = reinterpret_cast<unsigned char*>(sealed.data());
  ASSERT_EQ(EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(), out), 1);
  ASSERT_EQ(EVP_EncryptUpdate(ctx, out + 12, &n, reinterpret_cast<const unsigned char*>(plain.data()),
                              static_cast<int>(plain.size())),
            1);
  ASSERT_EQ(EVP_EncryptFinal_ex(ctx, out + 12 + n, &tail), 1);
  ASSERT_EQ(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, out + 12 + plain.size()), 1);
  EVP_CIPHER_CTX_free(ctx);
  store_at(path, 1, sealed);

  BtrFile g;
  ASSERT_EQ(g.open(path, 0, "4711"), 0);
  ASSERT_EQ(g.get(kGetEqual, 0, "K001"), 0);
  EXPECT_EQ(g.record(), plain);
}

// A file written before owners were hashed: the name in the clear and the
// records too, whatever the mode.
TEST_F(DataProtection, OlderClearFilesStayReadable) {
  ASSERT_EQ(f.close(), 0);
  sql(path, "UPDATE meta SET owner = CAST('4711' AS BLOB), owner_mode = 2");
  BtrFile g;
  EXPECT_EQ(g.open(path, 0, "4712"), kInvalidOwner);
  ASSERT_EQ(g.open(path, 0, "4711"), 0);
  ASSERT_EQ(g.get(kGetEqual, 0, "K001"), 0);
  EXPECT_EQ(g.record(), "K001secret brake pad 0001......");
  ASSERT_EQ(g.insert("K003" + std::string("secret brake pad 0003......")), 0);
  ASSERT_EQ(g.get(kGetEqual, 0, "K003"), 0);
  EXPECT_EQ(g.record(), "K003secret brake pad 0003......");
}

// Opened alone by its owner, such a file takes the hashed owner and sealed
// records; its records read as before.
TEST_F(DataProtection, OlderClearFileOpenedAloneByItsOwnerIsSealed) {
  ASSERT_EQ(f.close(), 0);
  sql(path, "UPDATE meta SET owner = CAST('4711' AS BLOB), owner_mode = 2");
  {
    BtrFile g;
    ASSERT_EQ(g.open(path, 0, "4711"), 0);
    ASSERT_EQ(g.get(kGetEqual, 0, "K001"), 0);
    EXPECT_EQ(g.record(), "K001secret brake pad 0001......");
  }
  std::string raw = raw_bytes(path);
  EXPECT_EQ(raw.find("secret brake"), std::string::npos);
  EXPECT_EQ(raw.find("4711"), std::string::npos);
  BtrFile g;
  EXPECT_EQ(g.open(path, 0), kInvalidOwner);
}

// The data length inside a packed block, on an odd address.
TEST_F(DataProtection, DataLengthAnywhereInAPackedBlock) {
  alignas(8) uint8_t block[16] = {};
  uint32_t* length = reinterpret_cast<uint32_t*>(block + 1);
  uint32_t in = 4096;
  std::memcpy(block + 1, &in, 4);
  std::memcpy(f.key, "K001", 4);
  ASSERT_EQ(BTRCALL(kGetEqual, f.pos, f.buf.data(), length, f.key, 255, 0), 0);
  uint32_t out = 0;
  std::memcpy(&out, block + 1, 4);
  EXPECT_EQ(out, 31u);
}

}  // namespace
