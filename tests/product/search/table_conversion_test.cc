// Whole-table conversion: every table both ways with byte-equal record
// images, the in-use filter, empty sources, cancel, refused file numbers,
// and conversions that fail part-way (server lost, process killed) leaving
// the former table or file whole.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/util/runtime/interrupt_dlg_box.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"
#include "product/search/conversion_screen.h"
#include "product/search/table_conversion.h"
#include "tests/product/search/conversion_fixture.h"
#include "tests/support/cp932_pairs.h"
#include "tests/support/pg_env.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/unawaited_batch.h"

namespace {

using namespace conversiontest;
namespace fs = std::filesystem;

// Answers every box with OK and keeps what was shown.
class OkToEveryBox : public platform::win::AnswerSource {
 public:
  int answer(const platform::win::MessageBoxRequest& box) override {
    m_shown.push_back(box.text);
    // A fatal box repeats until Cancel: end it at once, telling why.
    if (box.text == m_last) {
      std::fprintf(stderr, "fatal box: %s\n", box.text.c_str());
      return platform::win::IDCANCEL;
    }
    m_last = box.text;
    return platform::win::IDOK;
  }
  std::vector<std::string> m_shown;
  std::string m_last;
};

class TableConversion : public ConversionTest {
 protected:
  // K records of the table in the form the database gives them back (so
  // that they compare byte for byte after any round trip), in key order.
  std::vector<std::string> canonical_rows(unsigned file, uint32_t k) {
    FileSlot slot = m_work->image(file);
    auto segments = key_segments(m_work->block(), file);
    for (uint32_t i = 1; i <= k; ++i) {
      std::memset(slot.record, 0, slot.record_size);
      put_key(slot.record, segments, i, file);
      EXPECT_EQ(m_work->dbms(2, file, 0), 0) << "file " << file << " row " << i;
    }
    auto rows = m_work->read_table(file);
    EXPECT_EQ(rows.size(), k) << "file " << file;
    return rows;
  }
  // A record like `row` with key n and the in-use byte 1.
  std::string not_in_use(unsigned file, const std::string& row, uint32_t n) {
    std::string r = row;
    put_key(reinterpret_cast<uint8_t*>(r.data()), key_segments(m_work->block(), file), n, file);
    r.back() = 1;
    return r;
  }
  std::vector<std::string> keyed_part(const std::vector<std::string>& rows, unsigned file) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.substr(0, m_work->keyed_length(file)));
    return out;
  }
  // Fills the table with `rows` (through the dispatcher, one insert each).
  void fill_keyed(unsigned file, uint32_t n, uint8_t tempry = 0) {
    FileSlot slot = m_work->image(file);
    auto segments = key_segments(m_work->block(), file);
    std::vector<std::string> records;
    for (uint32_t i = 1; i <= n; ++i) {
      std::string r(slot.record_size, '\0');
      put_key(reinterpret_cast<uint8_t*>(r.data()), segments, i, file);
      r.back() = static_cast<char>(tempry);
      records.push_back(r);
    }
    m_work->write_keyed_file(file, records);
  }
  std::string count_rows(unsigned file) {
    return m_db->exec("SELECT count(*) FROM " + std::string(m_work->base()->Dbms1.TableName[file]));
  }
  // Copies of row `key` = 1 with the keys 2 to n, made on the server.
  void multiply_rows(unsigned file, const std::string& key_column, int n) {
    std::string table = m_work->base()->Dbms1.TableName[file];
    m_db->exec("INSERT INTO " + table + " SELECT (jsonb_populate_record(NULL::" + table + ", to_jsonb(t) || " +
               "jsonb_build_object('" + key_column + "', g))).* FROM " + table + " t, generate_series(2, " +
               std::to_string(n) + ") g");
  }
  void SetUp() override {
    ConversionTest::SetUp();
    m_previous = platform::win::set_answer_source(m_boxes);
  }
  void TearDown() override {
    platform::win::set_answer_source(m_previous);
    ConversionTest::TearDown();
  }
  std::shared_ptr<OkToEveryBox> m_boxes = std::make_shared<OkToEveryBox>();
  std::shared_ptr<platform::win::AnswerSource> m_previous;
};

TEST_F(TableConversion, EveryTableBothWaysWithByteEqualImages) {
  for (unsigned file = 1; file <= 14; ++file) {
    const uint32_t k = file == 1 ? 1 : 5;
    auto rows = canonical_rows(file, k);
    ASSERT_EQ(rows.size(), k);
    std::vector<std::string> keyed = keyed_part(rows, file);
    // The keyed record of the members (257 bytes) holds no in-use byte.
    if (file != 1 && file != 2) keyed.push_back(not_in_use(file, rows[0], k + 1).substr(0, m_work->keyed_length(file)));
    m_work->write_keyed_file(file, keyed);

    ASSERT_EQ(DbxToSQL(m_work->pcc(), 0, static_cast<uint8_t>(file)), TRUE) << file;
    EXPECT_EQ(keyed_part(m_work->read_table(file), file), keyed_part(rows, file))
        << "database after DbxToSQL, file " << file;

    // A row not in use on the server, and a keyed file to be replaced.
    if (file != 1) {
      std::string extra = not_in_use(file, rows[0], k + 1);
      std::memcpy(m_work->image(file).record, extra.data(), extra.size());
      ASSERT_EQ(m_work->dbms(2, file, 0), 0);
    }
    fill_keyed(file, 1);
    ASSERT_EQ(SQLToDbx(m_work->pcc(), 0, static_cast<uint8_t>(file)), TRUE) << file;
    EXPECT_EQ(m_work->read_keyed_file(file), keyed_part(rows, file)) << "keyed file after SQLToDbx, file " << file;
    EXPECT_FALSE(fs::exists(m_folder / ("F" + std::string(file < 10 ? "0" : "") + std::to_string(file) + "0.DBX~")));
  }
  EXPECT_TRUE(m_boxes->m_shown.empty());
}

// A text field as a record holds it after any read from the server: the
// text, full-width blanks to the field's width, one ASCII blank where a
// single byte is left over, and the NUL.
template <size_t N>
void put_text(char (&field)[N], const std::string& text) {
  std::string out = text;
  while (out.size() + 2 <= N - 1) out += "\x81\x40";
  out.resize(N - 1, ' ');
  std::memcpy(field, out.c_str(), N);
}

// Records made here, not read back from the server: Shift-JIS texts of
// every kind (kanji, kana, half-width kana, trail bytes 0x5C and 0x7C) and
// keys far above 255, through DbxToSQL and SQLToDbx, byte for byte.
TEST_F(TableConversion, RecordsWithJapaneseTextsAndLargeKeysComeBackByteEqual) {
  const char* const texts[] = {"トヨタ自動車", "日産ﾆｯｻﾝ", "表示ソ能力", "マツダ　株式会社", "ｽｽﾞｷ予定"};
  constexpr uint32_t kRows = 300;
  std::vector<std::string> makers;
  for (uint32_t i = 1; i <= kRows; ++i) {
    F030Record r{};
    r.f03001 = static_cast<uint16_t>(i * 97);  // up to 29,100, within the column
    put_text(r.f03002, texts[i % 5] + std::to_string(i));
    put_text(r.f03003, "ﾒｰｶｰ" + std::to_string(i));
    put_text(r.f03004, "ソ" + std::to_string(i));
    makers.emplace_back(reinterpret_cast<const char*>(&r), sizeof r);
  }
  std::vector<std::string> compatibles;
  for (uint32_t i = 1; i <= kRows; ++i) {
    F050Record r{};
    r.f05000 = static_cast<int32_t>(i);
    r.f05001 = static_cast<uint16_t>(1000 + i);
    put_text(r.f05002, "TV-" + std::to_string(70000 + i));
    put_text(r.f05003, texts[(i + 1) % 5]);
    r.f05004 = 3;
    r.f05005 = static_cast<uint16_t>(300 + i % 7);
    put_text(r.f05006, "ｶﾞｲｼｬ" + std::to_string(i));
    r.f05007 = 2;
    r.f05008 = 100000u + i;
    put_text(r.f05009, "能書き");
    put_text(r.f05010, "備考");
    for (int t = 0; t < 4; ++t) put_text(r.f05011[t], std::string(texts[t]) + "｜" + std::to_string(i));
    put_text(r.f05012, "片側ソ");
    put_text(r.f05013, "反対側");
    r.f05014 = 1;
    compatibles.emplace_back(reinterpret_cast<const char*>(&r), sizeof r);
  }
  struct Case {
    unsigned file;
    const std::vector<std::string>& records;
  };
  for (const Case& c : {Case{3, makers}, Case{5, compatibles}}) {
    SCOPED_TRACE(testing::Message() << "file " << c.file);
    std::vector<std::string> keyed = keyed_part(c.records, c.file);
    m_work->write_keyed_file(c.file, keyed);
    ASSERT_EQ(DbxToSQL(m_work->pcc(), 0, static_cast<uint8_t>(c.file)), TRUE)
        << testing::PrintToString(m_boxes->m_shown);
    EXPECT_EQ(count_rows(c.file), std::to_string(kRows));
    fill_keyed(c.file, 1);
    ASSERT_EQ(SQLToDbx(m_work->pcc(), 0, static_cast<uint8_t>(c.file)), TRUE);
    std::vector<std::string> back = m_work->read_keyed_file(c.file);
    ASSERT_EQ(back.size(), keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i) ASSERT_EQ(back[i], keyed[i]) << "record " << i;
  }
  EXPECT_TRUE(m_boxes->m_shown.empty());
}

// Every pair code page 932 defines (as glibc's iconv reads it), one per
// record, through DbxToSQL and SQLToDbx: a record holding a character that
// no stored text can hold stops the conversion with that character, its
// table and column named, and nothing committed; without those, every
// character comes back as itself, a typed code byte for byte.
TEST_F(TableConversion, EveryPairComesBackAsItselfOrStopsTheConversionNamed) {
  testsupport::Cp932 cp932;
  const std::vector<testsupport::Pair> pairs = testsupport::every_pair(cp932);
  ASSERT_EQ(pairs.size(), 9604u);
  const std::set<std::string> refused = testsupport::never_carried();
  std::vector<std::string> all, carried;
  std::vector<const testsupport::Pair*> carried_pairs;
  for (size_t i = 0; i < pairs.size(); ++i) {
    F030Record r{};
    r.f03001 = static_cast<uint16_t>(i + 1);
    put_text(r.f03002, pairs[i].code);
    put_text(r.f03004, "A" + pairs[i].code);
    std::string record(reinterpret_cast<const char*>(&r), m_work->keyed_length(3));
    all.push_back(record);
    if (refused.count(testsupport::hex(pairs[i].code))) continue;
    carried.push_back(record);
    carried_pairs.push_back(&pairs[i]);
  }
  fill_keyed(3, 5);
  ASSERT_EQ(DbxToSQL(m_work->pcc(), 0, 3), TRUE);
  m_boxes->m_shown.clear();
  m_work->write_keyed_file(3, all);
  EXPECT_EQ(DbxToSQL(m_work->pcc(), 0, 3), FALSE);
  EXPECT_EQ(count_rows(3), "5");
  ASSERT_EQ(m_boxes->m_shown.size(), 2u) << testing::PrintToString(m_boxes->m_shown);
  const std::string& report = m_boxes->m_shown[0];
  EXPECT_NE(report.find("[f030]"), std::string::npos) << report;
  EXPECT_NE(report.find("[f03002]"), std::string::npos) << report;
  EXPECT_NE(report.find("\xEE\xE2"), std::string::npos) << report;  // the first refused pair read
  EXPECT_EQ(m_boxes->m_shown[1], "end error");

  m_boxes->m_shown.clear();
  m_work->write_keyed_file(3, carried);
  ASSERT_EQ(DbxToSQL(m_work->pcc(), 0, 3), TRUE) << testing::PrintToString(m_boxes->m_shown);
  fill_keyed(3, 1);
  ASSERT_EQ(SQLToDbx(m_work->pcc(), 0, 3), TRUE);
  const std::vector<std::string> back = m_work->read_keyed_file(3);
  ASSERT_EQ(back.size(), carried.size());
  testsupport::Tally tally;
  for (size_t i = 0; i < back.size(); ++i) {
    const auto& r = *reinterpret_cast<const F030Record*>(back[i].data());
    ASSERT_EQ(r.f03001, reinterpret_cast<const F030Record*>(carried[i].data())->f03001);
    tally.count(*carried_pairs[i], std::string(r.f03002, 2), cp932);
    EXPECT_EQ(r.f03004[0], 'A');
    EXPECT_EQ(cp932.decode(std::string(r.f03004 + 1, 2)), carried_pairs[i]->character);
  }
  tally.print("DbxToSQL and SQLToDbx");
  EXPECT_EQ(tally.altered, 0);
  EXPECT_TRUE(m_boxes->m_shown.empty());
}

TEST_F(TableConversion, RecordsNotInUseGiveAnEmptyTableAndAnEmptyTableAnEmptyFile) {
  fill_keyed(3, 20, 1);
  ASSERT_EQ(DbxToSQL(m_work->pcc(), 0, 3), TRUE);
  EXPECT_EQ(count_rows(3), "0");
  fill_keyed(3, 4);
  ASSERT_EQ(SQLToDbx(m_work->pcc(), 0, 3), TRUE);
  EXPECT_TRUE(m_work->read_keyed_file(3).empty());
}

TEST_F(TableConversion, ManyRecordsArriveByteEqual) {
  // More records than the inserts sent before their answers are read.
  testsupport::UnawaitedBatchOf batch(1000);
  auto rows = canonical_rows(5, 2500);
  ASSERT_EQ(rows.size(), 2500u);
  m_work->write_keyed_file(5, keyed_part(rows, 5));
  ASSERT_EQ(DbxToSQL(m_work->pcc(), 0, 5), TRUE);
  EXPECT_EQ(m_work->read_table(5), rows);
  EXPECT_TRUE(m_boxes->m_shown.empty());
}

// A record the table refuses (a number beyond its int4 column) among
// 2,900, early, in the middle and among the last ones (fewer than a batch
// of unawaited inserts, here 1,000): nothing is committed, the former table
// stays, and the report names the refused record's line before "end
// error".
TEST_F(TableConversion, ARefusedRecordCommitsNothingAndIsNamed) {
  testsupport::UnawaitedBatchOf batch(1000);
  const uint32_t kRefused = 0xFFFFFFFF;
  // Positions in the order the records are read.
  for (size_t bad : {7u, 1500u, 2899u}) {
    SCOPED_TRACE("refused record " + std::to_string(bad));
    fill_keyed(5, 40);
    ASSERT_EQ(DbxToSQL(m_work->pcc(), 0, 5), TRUE);
    m_boxes->m_shown.clear();
    fill_keyed(5, 2900);
    auto records = m_work->read_keyed_file(5);
    ASSERT_EQ(records.size(), 2900u);
    std::memcpy(records[bad - 1].data() + offsetof(F050Record, f05008), &kRefused, 4);
    m_work->write_keyed_file(5, records);

    EXPECT_EQ(DbxToSQL(m_work->pcc(), 0, 5), FALSE);
    EXPECT_EQ(count_rows(5), "40");
    ASSERT_EQ(m_boxes->m_shown.size(), 2u);
    const std::string& report = m_boxes->m_shown[0];
    // The copy's line of the record, which is its place in the file.
    EXPECT_NE(report.find("COPY f050, line " + std::to_string(bad) + ", column f05008: \"4294967295\""),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("out of range"), std::string::npos) << report;
    EXPECT_EQ(m_boxes->m_shown[1], "end error");
    // The connection is fit for the next conversion.
    fill_keyed(5, 30);
    ASSERT_EQ(DbxToSQL(m_work->pcc(), 0, 5), TRUE);
    EXPECT_EQ(count_rows(5), "30");
  }
}

TEST_F(TableConversion, AMissingTableIsCreatedWithoutAnyReport) {
  m_db->exec("DROP TABLE f030");
  fill_keyed(3, 12);
  ASSERT_EQ(DbxToSQL(m_work->pcc(), 0, 3), TRUE);
  EXPECT_EQ(count_rows(3), "12");
  EXPECT_TRUE(m_boxes->m_shown.empty());
}

TEST_F(TableConversion, TheProgressBoxShowsTheFileAndItsProgress) {
  PCC& pcc = *m_work->pcc();
  search::ConversionScreen screen(pcc, 0);
  screen.show(5, 10, true);
  ASSERT_NE(screen.box(), 0u);
  EXPECT_EQ(platform::win::get_window_text(screen.box()), "互換      ( 384)");
  EXPECT_STREQ(pcc.MsgBuf, "互換      ( 384)");
  for (int i = 0; i < 4; ++i) screen.step();
  HWND bar = platform::win::get_dlg_item(screen.box(), yorb::runtime::kInterruptProgressId);
  EXPECT_EQ(platform::win::send_message(bar, platform::win::PBM_GETPOS, 0, 0), 4);
  EXPECT_EQ(platform::win::send_message(bar, platform::win::PBM_GETRANGE, FALSE, 0), 10);
  EXPECT_TRUE(platform::win::is_window_visible(
      platform::win::get_dlg_item(screen.box(), yorb::runtime::kInterruptCancelId)));
}

TEST_F(TableConversion, ADataFilePathWithoutRoomForTheNewFileIsRefused) {
  fill_keyed(3, 2);
  char* path = m_work->block().FilePath[iocs_slot(3)];
  std::string kept = path;
  std::string longest(kIocsFilePathSize - 1, 'X');
  std::memcpy(path, longest.c_str(), longest.size() + 1);
  EXPECT_EQ(SQLToDbx(m_work->pcc(), 0, 3), FALSE);
  EXPECT_EQ(std::string(path), longest) << "the slot keeps its path";
  std::memcpy(path, kept.c_str(), kept.size() + 1);
  ASSERT_EQ(m_boxes->m_shown.size(), 1u);
  EXPECT_NE(m_boxes->m_shown[0].find("作業ファイルを作れません"), std::string::npos);
  EXPECT_EQ(m_work->read_keyed_file(3).size(), 2u);
}

TEST_F(TableConversion, ADataFileOpenElsewhereIsNotReplaced) {
  fill_keyed(3, 2);
  ASSERT_EQ(DbxToSQL(m_work->pcc(), 0, 3), TRUE);
  fill_keyed(3, 5);
  // Another process holds the data file open.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    ConversionWork work(m_db->name());
    char ok = work.iocs(0, 3, 0) == 0 ? 'y' : 'n';
    (void)!write(ready[1], &ok, 1);
    pause();
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  EXPECT_EQ(ok, 'y');
  EXPECT_EQ(SQLToDbx(m_work->pcc(), 0, 3), FALSE);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(m_work->read_keyed_file(3).size(), 5u) << "the data file stays as it was";
  EXPECT_FALSE(fs::exists(m_folder / "F030.DBX~"));
  EXPECT_FALSE(m_boxes->m_shown.empty()) << "the refusal is reported";
}

TEST_F(TableConversion, FilesWithoutATableAreRefused) {
  for (uint8_t file : {0, 15, 20, 21, 99}) {
    EXPECT_EQ(DbxToSQL(m_work->pcc(), 0, file), FALSE) << int(file);
    EXPECT_EQ(SQLToDbx(m_work->pcc(), 0, file), FALSE) << int(file);
  }
  ASSERT_EQ(m_boxes->m_shown.size(), 10u);
  EXPECT_NE(m_boxes->m_shown[2].find("変換出来ません"), std::string::npos);
}

TEST(DataFileText, TheFileListEntries) {
  EXPECT_EQ(search::data_file_text(1), "基本      (1884)");
  EXPECT_EQ(search::data_file_text(2), "会員      (11308)");
  EXPECT_EQ(search::data_file_text(6), "取扱優良Ｍ(   6)");
  EXPECT_EQ(search::data_file_text(20), "          (  12)");
  EXPECT_EQ(search::data_file_text(0), std::string(16, ' '));
  EXPECT_EQ(search::data_file_text(21), "     異  常     ");
}

// Posts Cancel to the progress box of file `file` as soon as it is up.
class CancelWhenShown {
 public:
  explicit CancelWhenShown(unsigned file)
      : m_thread([this, title = search::data_file_text(file)] {
          while (!m_stop) {
            if (HWND box = platform::win::find_window(nullptr, title.c_str())) {
              platform::win::post_message(box, platform::win::WM_COMMAND, yorb::runtime::kInterruptCancelId, 0);
              return;
            }
            usleep(200);
          }
        }) {}
  ~CancelWhenShown() {
    m_stop = true;
    m_thread.join();
  }

 private:
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

TEST_F(TableConversion, CancelKeepsTheRowsCopiedSoFar) {
  fill_keyed(3, 3000);
  BOOL done;
  {
    CancelWhenShown cancel(3);
    done = DbxToSQL(m_work->pcc(), 0, 3);
  }
  EXPECT_EQ(done, TRUE);
  int copied = std::stoi(count_rows(3));
  EXPECT_GE(copied, 1);
  EXPECT_LT(copied, 3000);
}

// The server side of a conversion that is under way: its backend, once it
// runs a statement beginning with `prefix`.
int backend_running(const std::string& database, const std::string& prefix) {
  std::string pid = testsupport::pg_exec("SELECT pid FROM pg_stat_activity WHERE datname = '" + database +
                                             "' AND query LIKE '" + prefix + "%' AND pid <> pg_backend_pid() LIMIT 1",
                                         "postgres");
  return pid.empty() ? 0 : std::stoi(pid);
}

// Terminates the conversion's backend once it runs `prefix`. One watching
// connection polls, so a busy machine cannot let the statements slip by
// between the watcher's log-ins.
class LoseServerAt {
 public:
  LoseServerAt(std::string database, std::string prefix)
      : m_thread([this, database, prefix] {
          PGconn* watcher = PQconnectdb(testsupport::pg_conninfo("postgres").c_str());
          const std::string find = "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                                   database + "' AND query LIKE '" + prefix +
                                   "%' AND state = 'active' AND pid <> pg_backend_pid()";
          while (!m_stop && PQstatus(watcher) == CONNECTION_OK) {
            PGresult* r = PQexec(watcher, find.c_str());
            const bool killed = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0;
            PQclear(r);
            if (killed) {
              m_done = true;
              break;
            }
            usleep(500);
          }
          PQfinish(watcher);
        }) {}
  ~LoseServerAt() {
    m_stop = true;
    m_thread.join();
  }
  bool done() const { return m_done; }

 private:
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_done{false};
  std::thread m_thread;
};

TEST_F(TableConversion, ALostServerPartWayKeepsTheFormerTable) {
  fill_keyed(3, 50);
  ASSERT_EQ(DbxToSQL(m_work->pcc(), 0, 3), TRUE);
  fill_keyed(3, 20000);
  // Statement errors are reported without ending the program.
  m_work->base()->Dbms1.ShowMessage = 0;
  BOOL done;
  {
    LoseServerAt lose(m_db->name(), "COPY");
    done = DbxToSQL(m_work->pcc(), 0, 3);
    EXPECT_TRUE(lose.done());
  }
  EXPECT_EQ(done, FALSE);
  EXPECT_EQ(m_boxes->m_shown, std::vector<std::string>{"end error"});
  EXPECT_EQ(count_rows(3), "50");
}

TEST_F(TableConversion, ALostServerPartWayKeepsTheFormerKeyedFile) {
  fill_keyed(3, 1);
  ASSERT_EQ(DbxToSQL(m_work->pcc(), 0, 3), TRUE);
  multiply_rows(3, "f03001", 32000);
  fill_keyed(3, 7);
  m_work->base()->Dbms1.ShowMessage = 0;
  BOOL done;
  {
    LoseServerAt lose(m_db->name(), "FETCH");
    done = SQLToDbx(m_work->pcc(), 0, 3);
    EXPECT_TRUE(lose.done());
  }
  EXPECT_EQ(done, FALSE);
  EXPECT_EQ(m_work->read_keyed_file(3).size(), 7u);
  EXPECT_FALSE(fs::exists(m_folder / "F030.DBX~"));
  // With its messages shown it also answers, and the program goes on.
  m_work = std::make_unique<ConversionWork>(m_db->name());
  m_work->base()->Dbms1.ShowMessage = 1;
  {
    LoseServerAt lose(m_db->name(), "FETCH");
    done = SQLToDbx(m_work->pcc(), 0, 3);
    EXPECT_TRUE(lose.done());
  }
  EXPECT_EQ(done, FALSE);
  EXPECT_EQ(m_work->read_keyed_file(3).size(), 7u);
}

// Runs `body` in a child process with a work area of its own and kills it
// with SIGKILL once its backend runs `prefix`.
void kill_part_way(const std::string& database, const std::string& prefix, void (*body)(const std::string&)) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    body(database);
    _exit(0);
  }
  bool seen = false;
  for (int i = 0; i < 30000 && !seen; ++i) {
    seen = backend_running(database, prefix) != 0;
    if (!seen) usleep(1000);
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the conversion ended before the kill";
}

// The names in the data folder that begin with `stem` other than the stem
// itself and the record manager's own companions of it.
std::vector<std::string> folder_leftovers(const fs::path& folder, const std::string& stem) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    std::string name = e.path().filename().string();
    if (name.rfind(stem, 0) == 0 && name != stem) out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(TableConversion, AKilledDbxToSqlKeepsTheFormerTable) {
  fill_keyed(3, 50);
  ASSERT_EQ(DbxToSQL(m_work->pcc(), 0, 3), TRUE);
  fill_keyed(3, 30000);
  kill_part_way(m_db->name(), "COPY", [](const std::string& database) {
    ConversionWork work(database);
    DbxToSQL(work.pcc(), 0, 3);
  });
  EXPECT_EQ(count_rows(3), "50");
  // And the next conversion runs.
  ASSERT_EQ(DbxToSQL(m_work->pcc(), 0, 3), TRUE);
  EXPECT_EQ(count_rows(3), "30000");
}

TEST_F(TableConversion, AKilledSqlToDbxKeepsTheFormerKeyedFile) {
  fill_keyed(3, 1);
  ASSERT_EQ(DbxToSQL(m_work->pcc(), 0, 3), TRUE);
  multiply_rows(3, "f03001", 30000);
  fill_keyed(3, 7);
  kill_part_way(m_db->name(), "FETCH", [](const std::string& database) {
    ConversionWork work(database);
    SQLToDbx(work.pcc(), 0, 3);
  });
  EXPECT_EQ(m_work->read_keyed_file(3).size(), 7u);
  std::vector<std::string> left_after_kill = folder_leftovers(m_folder, "F030.DBX");
  EXPECT_NE(std::find(left_after_kill.begin(), left_after_kill.end(), "F030.DBX~"), left_after_kill.end())
      << "the killed run left its new file";
  ASSERT_EQ(SQLToDbx(m_work->pcc(), 0, 3), TRUE);
  EXPECT_EQ(m_work->read_keyed_file(3).size(), 30000u);
  // The next run leaves nothing of the killed one beside the data file.
  EXPECT_EQ(folder_leftovers(m_folder, "F030.DBX"), std::vector<std::string>{}) << "after the kill: " << left_after_kill.size();
}

}  // namespace
