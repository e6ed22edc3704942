// RowToRec and RecToRow called as a program outside the library calls them:
// with a work area and one of its three connection blocks.
#include "product/tables/table_exports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "product/tables/table_catalogue.h"

#include "shared/work_area.h"

namespace {

TEST(TableExports, ABlockOutsideTheWorkAreaIsLeftAlone) {
  auto block = std::make_unique<DbmsBlock>();
  tables::table_name_set(*block);
  std::strcpy(block->SqlBuffer, "kept");
  RecToRow(nullptr, block.get(), 2, 6, 2);
  EXPECT_STREQ(block->SqlBuffer, "kept");
  std::strcpy(block->SqlBuffer, "exflag=9");
  block->RowExflag = 1;
  RowToRec(nullptr, block.get(), 6);
  EXPECT_EQ(block->RowExflag, 1u);
}

// Each block works on the record area of its own number.
TEST(TableExports, EachBlockUsesItsOwnRecordArea) {
  auto pcc = std::make_unique<PCC>();
  DbmsBlock* blocks[] = {&pcc->Dbms1, &pcc->Dbms2, &pcc->Dbms3};
  RecordArea* areas[] = {&pcc->RecordArea1, &pcc->RecordArea2, &pcc->RecordArea3};
  for (int i = 0; i < 3; ++i) {
    tables::table_name_set(*blocks[i]);
    areas[i]->File06.Record = {static_cast<uint16_t>(i + 1), 7, 1, 0};
  }
  for (int i = 0; i < 3; ++i) {
    RecToRow(pcc.get(), blocks[i], 2, 0x106, 0x102);  // only the low bytes count
    EXPECT_EQ(std::string(blocks[i]->SqlBuffer),
              "INSERT INTO f060 VALUES( '" + std::to_string(i + 1) + "', '7', '1', '0', '0');");
  }
  const char row[] = "f06001=42\0f06003=3\0exflag=5\0";
  std::memcpy(pcc->Dbms3.SqlBuffer, row, sizeof row);
  RowToRec(pcc.get(), &pcc->Dbms3, 6);
  EXPECT_EQ(pcc->RecordArea3.File06.Record.f06001, 42);
  EXPECT_EQ(pcc->RecordArea3.File06.Record.f06003, 3);
  EXPECT_EQ(pcc->Dbms3.RowExflag, 5u);
  EXPECT_EQ(pcc->RecordArea1.File06.Record.f06001, 1);
  EXPECT_EQ(pcc->RecordArea2.File06.Record.f06001, 2);
}

}  // namespace
