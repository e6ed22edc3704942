// A work area over a database of its own (the product's fourteen tables)
// and over a temporary drive C: whose data folder holds the keyed record
// files, for the whole-table conversion tests and benchmark.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/fs/temp_drives.h"
#include "platform/settings/settings.h"
#include "product/tables/iocs_export.h"
#include "product/tables/iocs_files.h"
#include "shared/record_area.h"
#include "shared/record_codes.h"
#include "tests/product/base/base_work.h"
#include "tests/product/base/product_database.h"

namespace conversiontest {

inline constexpr const char* kDataFolder = "C:\\R77140\\DATA\\";

inline constexpr uint16_t kBinaryKey = 0x0004;
inline constexpr uint16_t kSegmented = 0x0010;

struct Segment {
  uint16_t position;
  uint16_t length;
  uint16_t flags;
};

// Every key segment of the file's specification.
inline std::vector<Segment> key_segments(const IocsBlock& b, unsigned file) {
  const uint8_t* spec = b.FileSpec[iocs_slot(static_cast<int>(file))];
  auto word = [&](size_t at) { return static_cast<uint16_t>(spec[at] | spec[at + 1] << 8); };
  std::vector<Segment> out;
  size_t at = 16;
  for (uint16_t key = 0; key < word(4); ++key) {
    for (;;) {
      Segment s{word(at), word(at + 2), word(at + 4)};
      out.push_back(s);
      at += 16;
      if (!(s.flags & kSegmented)) break;
    }
  }
  return out;
}

// `n` written into every key segment of the image: binary segments as a
// little-endian number, the others as its digits, left-aligned. Members
// also carry the server's unique f02010 outside their keys, cleared first
// so that no digit of an earlier number is left behind.
inline void put_key(uint8_t* image, const std::vector<Segment>& segments, uint32_t n, unsigned file) {
  const std::string digits = std::to_string(n);
  if (file == 2) {
    std::memset(image + offsetof(F020Record, f02010), 0, sizeof F020Record{}.f02010);
    std::memcpy(image + offsetof(F020Record, f02010), digits.data(), digits.size());
  }
  for (const Segment& s : segments) {
    uint8_t* at = image + s.position - 1;
    std::memset(at, 0, s.length);
    if (s.flags & kBinaryKey) {
      std::memcpy(at, &n, std::min<size_t>(4, s.length));
    } else {
      std::memcpy(at, digits.data(), std::min(digits.size(), size_t{s.length}));
    }
  }
}

// One work area: database connection 1 open, the keyed files started.
class ConversionWork {
 public:
  explicit ConversionWork(const std::string& database) : m_work(database) {
    EXPECT_EQ(m_work.connect(), 0);
    std::snprintf(m_work->DataFolder, sizeof m_work->DataFolder, "%s", kDataFolder);
    EXPECT_EQ(iocs(41, 0, 0), 1);
  }
  ~ConversionWork() { iocs(42, 99, 0); }

  PCC* pcc() const { return m_work.pcc(); }
  int32_t iocs(int32_t function_no, int32_t file_no, int32_t key_no = 1) const {
    return IOCS(m_work.pcc(), 0, function_no, file_no, key_no);
  }
  int32_t dbms(int32_t function_no, int32_t file_no, int32_t key_no = 1, int32_t extra = 0) const {
    return m_work.dbms(function_no, file_no, key_no, extra);
  }
  FileSlot image(unsigned file) const { return file_slot(m_work->RecordArea1, file); }
  IocsBlock& block() const { return m_work->Iocs; }
  uint16_t keyed_length(unsigned file) const {
    return static_cast<uint16_t>(tables::spec_record_length(block().FileSpec[iocs_slot(static_cast<int>(file))]));
  }

  // The keyed file made anew and filled with `records` (in one
  // transaction), closed again.
  void write_keyed_file(unsigned file, const std::vector<std::string>& records) const {
    ASSERT_EQ(iocs(14, file, 0), 0);
    ASSERT_EQ(iocs(0, file, 0), 0);
    ASSERT_EQ(iocs(19, file, 0), 0);
    FileSlot slot = image(file);
    for (const std::string& r : records) {
      std::memcpy(slot.record, r.data(), std::min<size_t>(r.size(), slot.record_size));
      ASSERT_EQ(iocs(2, file, 0), 0) << "file " << file;
    }
    ASSERT_EQ(iocs(20, file, 0), 0);
    ASSERT_EQ(iocs(1, file, 0), 0);
  }

  // Every record of the keyed file in key-1 order, the keyed part only.
  std::vector<std::string> read_keyed_file(unsigned file) const {
    std::vector<std::string> out;
    if (iocs(0, file, -2) != 0) return out;
    FileSlot slot = image(file);
    size_t length = keyed_length(file);
    for (int32_t s = iocs(12, file, 1); s == 0; s = iocs(6, file, 1))
      out.emplace_back(reinterpret_cast<const char*>(slot.record), length);
    iocs(1, file, 0);
    return out;
  }

  // Every row of the table (in use or not, as `where` says) in key-1 order,
  // as whole record images.
  std::vector<std::string> read_table(unsigned file, const std::string& where = "") const {
    DbmsBlock& b = *m_work->lpDbms1;
    std::snprintf(b.SqlBuffer, sizeof b.SqlBuffer, "SELECT * FROM %s%s", b.TableName[file], where.c_str());
    std::vector<std::string> out;
    if (dbms(rec::DB_KEEP_SELECT, file, 1, 0) != 0) return out;
    uint32_t rows = b.RowCount[file];
    FileSlot slot = image(file);
    for (uint32_t i = 0; i < rows; ++i) {
      if (dbms(rec::DB_KEPT_ROW, file, 1, static_cast<int32_t>(i)) != 0) break;
      out.emplace_back(reinterpret_cast<const char*>(slot.record), slot.record_size);
    }
    dbms(rec::DB_RELEASE_RESULT, file, 1, 0);
    return out;
  }

  basetest::BaseWork& base() { return m_work; }

 private:
  basetest::BaseWork m_work;
};

// The drive, the database and the owner name of the keyed files.
class ConversionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_drives = std::make_unique<platform::fs::TempDrives>("C:fixed");
    m_folder = m_drives->folder('C') / "R77140" / "DATA";
    std::filesystem::create_directories(m_folder);
    platform::settings::set_override("OwnerName", "1234");
    m_db = std::make_unique<basetest::ProductDatabase>("conv");
    m_work = std::make_unique<ConversionWork>(m_db->name());
  }
  void TearDown() override {
    m_work.reset();
    m_db.reset();
    platform::settings::clear_overrides();
    m_drives.reset();
  }

  std::unique_ptr<platform::fs::TempDrives> m_drives;
  std::filesystem::path m_folder;
  std::unique_ptr<basetest::ProductDatabase> m_db;
  std::unique_ptr<ConversionWork> m_work;
};

}  // namespace conversiontest
