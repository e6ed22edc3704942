// The record dispatcher on the keyed record files: the product's file
// layout at start, data files created with their owner name, records of a
// few tables inserted, read by each key and deleted, with the same images
// as the database road gives for the same records.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/btrieve/btrieve.h"
#include "platform/fs/temp_drives.h"
#include "platform/settings/settings.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "product/tables/iocs_export.h"
#include "product/tables/iocs_files.h"
#include "tests/product/base/base_work.h"
#include "tests/product/base/product_database.h"
#include "tests/support/scripted_boxes.h"

namespace {

namespace fs = std::filesystem;
using basetest::BaseWork;
using basetest::ProductDatabase;

constexpr const char* kDataFolder = "C:\\R77140\\DATA\\";

template <size_t N>
void put(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::string padded = text;
  // The width the database road gives back: n bytes, blank-padded.
  while (padded.size() < N - 1) padded += ' ';
  std::memcpy(field, padded.data(), N - 1);
}

template <class T>
std::string bytes(const T& v) {
  return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// For death tests: each box's text on stderr, then Cancel (ends a fatal box).
class EchoCancel : public platform::win::AnswerSource {
 public:
  int answer(const platform::win::MessageBoxRequest& box) override {
    std::fprintf(stderr, "BOX<%s>\n", box.text.c_str());
    return platform::win::IDCANCEL;
  }
};

void with_echo(const std::function<void()>& body) {
  platform::win::set_answer_source(std::make_shared<EchoCancel>());
  body();
}

// A work area over a database of its own (the database road) and over a
// temporary drive C: holding the data folder C:\R77140\DATA\.
class Iocs : public ::testing::Test {
 protected:
  void SetUp() override {
    m_drives = std::make_unique<platform::fs::TempDrives>("C:fixed");
    m_folder = (m_drives->folder('C') / "R77140" / "DATA").string();
    fs::create_directories(m_folder);
    platform::settings::set_override("OwnerName", "1234");
    m_db = std::make_unique<ProductDatabase>("iocs");
    m_work = std::make_unique<BaseWork>(m_db->name());
    ASSERT_EQ(m_work->connect(), 0);
    std::snprintf((*m_work)->DataFolder, sizeof(*m_work)->DataFolder, "%s", kDataFolder);
    ASSERT_EQ(iocs(41, 0, 0), 1);
  }
  void TearDown() override {
    iocs(42, 99, 0);
    m_work.reset();
    m_db.reset();
    platform::settings::clear_overrides();
    m_drives.reset();
  }

  int32_t iocs(int32_t function_no, int32_t file_no, int32_t key_no = 1) const {
    return IOCS(m_work->pcc(), 0, function_no, file_no, key_no);
  }
  IocsBlock& block() const { return (*m_work)->Iocs; }
  RecordArea& area() const { return (*m_work)->RecordArea1; }

  // Creates the file and opens it (normal mode).
  void create_and_open(int file) {
    ASSERT_EQ(iocs(14, file, 0), 0);
    ASSERT_EQ(iocs(0, file, 0), 0);
  }

  // Inserts the image now in the record on both roads.
  void insert_both(int file) {
    ASSERT_EQ(iocs(2, file), 0);
    ASSERT_EQ(m_work->dbms(2, file), 0);
  }

  // Reads by key on both roads from a cleared image; both images must be
  // `expected`.
  template <class R>
  void expect_read(int file, int key, R& image, const R& expected) {
    std::memset(&image, 0, sizeof image);
    ASSERT_EQ(iocs(5, file, key), 0) << "file " << file << " key " << key;
    EXPECT_EQ(bytes(image), bytes(expected)) << "keyed files, file " << file << " key " << key;
    std::memset(&image, 0, sizeof image);
    ASSERT_EQ(m_work->dbms(5, file, key), 0);
    EXPECT_EQ(bytes(image), bytes(expected)) << "database, file " << file << " key " << key;
  }

  std::unique_ptr<platform::fs::TempDrives> m_drives;
  std::string m_folder;
  std::unique_ptr<ProductDatabase> m_db;
  std::unique_ptr<BaseWork> m_work;
};

TEST_F(Iocs, StartLaysOutTheProductsFiles) {
  IocsBlock& b = block();
  EXPECT_STREQ(b.FilePath[iocs_slot(1)], "C:\\R77140\\DATA\\F010.DBX");
  EXPECT_STREQ(b.FilePath[iocs_slot(99)], "C:\\R77140\\DATA\\F990.DBX");
  EXPECT_STREQ(b.FilePath[iocs_slot(100)], "");
  EXPECT_EQ(tables::iocs_option_string(kDataFolder),
            "/M:64 /P:4096 /B:16 /F:40 /L:20 /N:12 /T:C:\\R77140\\DATA\\BTRIEVE.TRN");
  EXPECT_EQ(b.ExtendedCount[iocs_slot(3)], 26);
  EXPECT_EQ(b.ExtendedCount[iocs_slot(6)], 42);
  EXPECT_EQ(b.ExtendedCount[iocs_slot(8)], 8);
  EXPECT_EQ(b.ExtendedCount[iocs_slot(58)], 8);
  EXPECT_EQ(std::memcmp(b.FileSpec[iocs_slot(55)], b.FileSpec[iocs_slot(5)], kIocsFileSpecSize), 0);
  const uint8_t zero[kIocsFileSpecSize] = {};
  EXPECT_EQ(std::memcmp(b.FileSpec[iocs_slot(62)], zero, sizeof zero), 0);
  // Every record length fits the data buffer and the file's image.
  const uint32_t images[] = {
      sizeof(F010Record), sizeof(F020Record), 51, 51, 384, 6, 148, 338, 37, 94, 400, 108, 12, 12};
  for (int n = 1; n <= 14; ++n) {
    int16_t length = tables::spec_record_length(b.FileSpec[iocs_slot(n)]);
    EXPECT_GE(length, 1) << n;
    EXPECT_LE(length, 2049) << n;  // the data buffer
    EXPECT_LE(static_cast<uint32_t>(length), images[n - 1]) << n;
  }

  RecordArea& a = area();
  EXPECT_EQ(b.RecordPtr[iocs_slot(3)], reinterpret_cast<uint8_t*>(&a.File03.Record));
  EXPECT_EQ(b.RecordPtr[iocs_slot(53)], reinterpret_cast<uint8_t*>(&a.File53.Record));
  EXPECT_EQ(b.RecordPtr[iocs_slot(70)], reinterpret_cast<uint8_t*>(&a.File70.Record));
  EXPECT_EQ(b.KeyPtr[iocs_slot(2)][1], reinterpret_cast<uint8_t*>(a.File02.Key.f02003));
  EXPECT_EQ(b.KeyPtr[iocs_slot(56)][1], reinterpret_cast<uint8_t*>(&a.File56.Key.Key2));
  const uint16_t key1[] = {1, 2, 2, 2, 4, 4, 4, 5, 28, 26, 4, 8, 1, 1, 1, 1, 1, 1, 1, 1};
  for (int n = 1; n <= 20; ++n) {
    EXPECT_EQ(b.KeyLength[iocs_slot(n)][0], key1[n - 1]) << n;
    EXPECT_EQ(b.KeyLength[iocs_slot(50 + n)][0], key1[n - 1]) << 50 + n;
  }
  EXPECT_EQ(b.KeyLength[iocs_slot(2)][1], 16);
  EXPECT_EQ(b.KeyLength[iocs_slot(6)][1], 4);
}

TEST_F(Iocs, CreateLeavesTheFileClosedOwnerProtectedWithItsSpecification) {
  ASSERT_EQ(iocs(14, 13, 0), 0);
  EXPECT_TRUE(fs::exists(m_folder + "/F130.DBX"));
  EXPECT_EQ(iocs(1, 13), 3) << "closed after the create";

  // Without the owner name the file does not open.
  uint8_t pos[128] = {};
  char owner[] = "9999";
  char path[300];
  std::snprintf(path, sizeof path, "%s/F130.DBX", m_folder.c_str());
  uint32_t length = 5;
  EXPECT_NE(BTRCALL(0, pos, owner, &length, path, 255, 0), 0);

  ASSERT_EQ(iocs(0, 13, 0), 0);
  ASSERT_EQ(iocs(15, 13), 0);
  const uint8_t* stat = block().StatBuf[iocs_slot(13)];
  auto word = [&](int at) { return stat[at] | stat[at + 1] << 8; };
  EXPECT_EQ(word(0), 12);   // record length
  EXPECT_EQ(word(2), 512);  // page size
  EXPECT_EQ(word(4), 1);    // keys
  EXPECT_EQ(word(16), 1);   // position
  EXPECT_EQ(word(18), 1);   // length: f13001, as its key buffer
  EXPECT_EQ(word(20) & 0x04, 0x04) << "binary";
  EXPECT_EQ(iocs(1, 13), 0);
}

// File 13 by key: the key is the one byte of f13001 that the key buffer
// holds; neither the record's byte behind it nor a byte left from the last
// call takes part.
TEST_F(Iocs, File13ByItsOneByteKey) {
  create_and_open(13);
  F130Record& r = area().File13.Record;
  F130Record rows[2] = {};
  rows[0].f13001 = 1;
  rows[0].Reserved[0] = 0x55;
  rows[1].f13001 = 2;
  for (const F130Record& row : rows) {
    r = row;
    ASSERT_EQ(iocs(2, 13), 0);
  }
  for (int round = 0; round < 2; ++round) {
    for (int i : {0, 1, 0}) {
      std::memset(&r, 0, sizeof r);
      area().File13.Key.f13001 = rows[i].f13001;
      ASSERT_EQ(iocs(5, 13), 0) << "f13001 " << int(rows[i].f13001);
      EXPECT_EQ(bytes(r), bytes(rows[i]));
    }
    ASSERT_EQ(iocs(13, 13), 0);  // last, by key
    EXPECT_EQ(r.f13001, 2);
  }
  area().File13.Key.f13001 = 3;
  EXPECT_EQ(iocs(5, 13), 4);
  EXPECT_EQ(iocs(1, 13), 0);
}

TEST_F(Iocs, MakersRecordsMatchTheDatabaseRoad) {
  create_and_open(3);
  F030Record& r = area().File03.Record;
  F030Record rows[2] = {};
  const char* names[] = {"トヨタ自動車", "ﾆｯｻﾝ ABC"};
  for (int i = 0; i < 2; ++i) {
    rows[i].f03001 = static_cast<uint16_t>(12 + i);
    put(rows[i].f03002, names[i]);
    put(rows[i].f03003, i == 0 ? "ﾄﾖﾀ" : "ﾆｯｻﾝ");
    put(rows[i].f03004, "X" + std::to_string(i));
    rows[i].tempry = 0;
    r = rows[i];
    insert_both(3);
  }
  area().File03.Key.f03001 = 13;
  expect_read(3, 1, r, rows[1]);
  area().File03.Key.f03001 = 12;
  expect_read(3, 1, r, rows[0]);

  // Delete the current record; it is gone on the keyed file.
  ASSERT_EQ(iocs(4, 3), 0);
  EXPECT_EQ(iocs(5, 3), 4);
  area().File03.Key.f03001 = 13;
  EXPECT_EQ(iocs(5, 259), 0) << "only the low byte of the file number counts";
  EXPECT_EQ(r.f03001, 13);
  EXPECT_EQ(iocs(1, 3), 0);
}

TEST_F(Iocs, BothKeysOfTheHandledMakers) {
  create_and_open(6);
  F060Record& r = area().File06.Record;
  const F060Record rows[] = {{1, 20, 5, 0}, {2, 10, 6, 0}, {1, 30, 7, 0}};
  for (const F060Record& row : rows) {
    r = row;
    insert_both(6);
  }
  F060Key& key = area().File06.Key;
  key.Key1 = {2, 10};
  expect_read(6, 1, r, rows[1]);
  key.Key2 = {30, 1};
  key.Key1 = {0, 0};
  expect_read(6, 2, r, rows[2]);
  key.Key2 = {20, 1};
  ASSERT_EQ(iocs(5, 6, 2), 0);
  EXPECT_EQ(r.f06003, 5);
  ASSERT_EQ(iocs(4, 6), 0);
  EXPECT_EQ(iocs(5, 6, 2), 4);
  EXPECT_EQ(iocs(1, 6), 0);
}

TEST_F(Iocs, FourPartKeyOfTheOemTable) {
  create_and_open(10);
  F100Record& r = area().File10.Record;
  F100Record rows[2] = {};
  for (int i = 0; i < 2; ++i) {
    rows[i].f10001 = 3;
    put(rows[i].f10002, "メーカー" + std::to_string(i));
    put(rows[i].f10003, "AB-" + std::to_string(i));
    rows[i].f10004 = static_cast<uint16_t>(7 + i);
    put(rows[i].f10005, "優良品");
    put(rows[i].f10006, "ｺｰﾄﾞ" + std::to_string(i));
    rows[i].f10007 = 123456u + static_cast<uint32_t>(i);
    put(rows[i].f10008, "備考");
    r = rows[i];
    insert_both(10);
  }
  F100Key& key = area().File10.Key;
  std::memset(&key, 0, sizeof key);
  key.f10001 = 3;
  put(key.f10003, "AB-1");
  key.f10004 = 8;
  put(key.f10006, "ｺｰﾄﾞ1");
  // The keyed file compares the whole buffer; the database the trimmed text.
  expect_read(10, 1, r, rows[1]);
  ASSERT_EQ(iocs(4, 10), 0);
  EXPECT_EQ(iocs(5, 10), 4);
  EXPECT_EQ(iocs(1, 10), 0);
}

// File 1 keeps its whole image; file 2 the member's own columns before
// its fifty-entry lists, which a read leaves as they were.
TEST_F(Iocs, RecordsOfTheLargeImages) {
  create_and_open(1);
  F010Record& base = area().File01.Record;
  std::memset(&base, 0x41, sizeof base);
  base.f01001 = 1;
  const F010Record written = base;
  ASSERT_EQ(iocs(2, 1), 0);
  std::memset(&base, 0, sizeof base);
  area().File01.Key.f01001 = 1;
  ASSERT_EQ(iocs(5, 1), 0);
  EXPECT_EQ(bytes(base), bytes(written));

  create_and_open(2);
  F020Record& member = area().File02.Record;
  std::memset(&member, 0x42, sizeof member);
  member.f02001 = 9;
  put(member.f02003, "ｶﾅ");
  ASSERT_EQ(iocs(2, 2), 0);
  std::memset(&member, 0, sizeof member);
  put(area().File02.Key.f02003, "ｶﾅ");
  ASSERT_EQ(iocs(5, 2, 2), 0);
  EXPECT_EQ(member.f02001, 9);
  EXPECT_EQ(bytes(member.f02022), std::string(6, 0x42));
  EXPECT_EQ(member.f02023[0][0], 0) << "the lists stay off the keyed file";
  EXPECT_EQ(iocs(1, 1), 0);
  EXPECT_EQ(iocs(1, 2), 0);
}

TEST_F(Iocs, AWaitLockIsPassedToTheLayerAsGiven) {
  create_and_open(3);
  F030Record& r = area().File03.Record;
  r = {};
  r.f03001 = 5;
  ASSERT_EQ(iocs(2, 3), 0);
  area().File03.Key.f03001 = 5;
  EXPECT_EQ(iocs(105, 3), 0);
  EXPECT_EQ(r.f03001, 5);
  EXPECT_EQ(iocs(1, 3), 0);
}

TEST_F(Iocs, ErrorReportOfAStopReturnsZero) {
  testsupport::ScriptedBoxes boxes({platform::win::IDOK});
  block().Status = 20;
  EXPECT_EQ(iocs(-25, 3), 0);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "IOCS Error\nStatus=[0020:B_RECORD_MANAGER_INACTIVE]\nFunctionNo=[025:B_STOP]");
  EXPECT_EQ(boxes.shown()[0].caption, "R7714070");
}

using IocsDeathTest = Iocs;

TEST_F(IocsDeathTest, AFileNumberWithoutAFileEndsTheProgram) {
  for (int file : {50, 306, 0, 100}) {
    EXPECT_EXIT(with_echo([&] { iocs(5, file); }), ::testing::ExitedWithCode(1),
                "BOX<FileNo 異常\\[" + std::to_string(file & 0xFF) + "\\] in IOCS\\(\\)>")
        << file;
  }
  // Operations that need no file pass.
  EXPECT_EQ(iocs(25, 0), 0);
}

TEST_F(IocsDeathTest, RefusedOperationsEndTheProgram) {
  for (int fn : {40, 43, 45, 16, 28, 234}) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "BOX<IOCS FunctionNo Error\\[%03d\\]>", fn);
    EXPECT_EXIT(with_echo([&] { iocs(fn, 3); }), ::testing::ExitedWithCode(1), expected) << fn;
  }
}

TEST_F(IocsDeathTest, AFullReportForANegativeOperation) {
  block().Status = 84;
  EXPECT_EXIT(with_echo([&] { iocs(-5, 3); }), ::testing::ExitedWithCode(1),
              "BOX<IOCS Error\nFile=\\[03:C:\\\\R77140\\\\DATA\\\\F030.DBX\\]\nStatus=\\[0084:B_RECORD_IN_USE\\]\n"
              "FunctionNo=\\[005:B_GET_EQUAL\\]\nKeyNo=1>");
}

}  // namespace
