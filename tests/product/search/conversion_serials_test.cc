// The serial numbers of f050 and f070 go both ways unchanged: the keyed
// file gives its records to the database in the order of their serials,
// above 255 as below, so the server numbers no row anew.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "product/search/table_conversion.h"
#include "tests/product/search/conversion_fixture.h"

namespace {

using namespace conversiontest;

constexpr uint32_t kRows = 700;

// Serial n and, in a plain number column, its copy.
struct SerialFile {
  unsigned file;
  const char* table;
  const char* serial;
  const char* copy;
  size_t copy_offset;
};

const SerialFile kFiles[] = {
    {5, "f050", "f05000", "f05008", offsetof(F050Record, f05008)},
    {7, "f070", "f07000", "f07001", offsetof(F070Record, f07001)},
};

class ConversionSerials : public ConversionTest {};

TEST_F(ConversionSerials, ARoundTripKeepsEverySerial) {
  for (const SerialFile& f : kFiles) {
    std::vector<std::string> records;
    // Written in an order of their own: the keyed file sorts them.
    for (uint32_t i = 0; i < kRows; ++i) {
      uint32_t n = (i * 389) % kRows + 1;
      std::string r(m_work->keyed_length(f.file), '\0');
      std::memcpy(r.data(), &n, 4);
      std::memcpy(r.data() + f.copy_offset, &n, 4);
      if (f.file == 5) {
        std::string text = "\x83\x75\x83\x8C\x81\x5B\x83\x4C" + std::to_string(n);  // ブレーキ
        std::memcpy(r.data() + offsetof(F050Record, f05003), text.data(), text.size());
      }
      records.push_back(r);
    }
    m_work->write_keyed_file(f.file, records);

    ASSERT_EQ(DbxToSQL(m_work->pcc(), 0, static_cast<uint8_t>(f.file)), TRUE) << f.table;
    std::string table = f.table;
    EXPECT_EQ(m_db->exec("SELECT count(*) FROM " + table), std::to_string(kRows));
    EXPECT_EQ(m_db->exec("SELECT count(*) FROM " + table + " WHERE " + f.serial + " <> " + f.copy), "0") << table;
    EXPECT_EQ(m_db->exec("SELECT max(" + std::string(f.serial) + ") FROM " + table), std::to_string(kRows));

    ASSERT_EQ(SQLToDbx(m_work->pcc(), 0, static_cast<uint8_t>(f.file)), TRUE) << f.table;
    std::vector<std::string> back = m_work->read_keyed_file(f.file);
    ASSERT_EQ(back.size(), kRows);
    for (uint32_t i = 0; i < kRows; ++i) {
      uint32_t serial = 0, copy = 0;
      std::memcpy(&serial, back[i].data(), 4);
      std::memcpy(&copy, back[i].data() + f.copy_offset, 4);
      ASSERT_EQ(serial, i + 1) << table << " record " << i;
      ASSERT_EQ(copy, i + 1) << table << " record " << i;
    }
  }
}

}  // namespace
