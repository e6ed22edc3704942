// TovxCompatible1 on the real server, logged in as the product's own role
// with its password over TCP: answers of 0, 1, 255, 256 and 500 rows
// byte-compared with the file they must give, the 500-row bound, the
// request row replaced on a second run, and every failure leaving the
// request file exactly as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/util/text/trim_cut.h"
#include "platform/fs/temp_drives.h"
#include "platform/win/messages.h"
#include "product/search/search_exports.h"
#include "tests/product/search/exchange_image.h"
#include "tests/product/search/file_size_cut.h"
#include "tests/product/search/folder_for_other.h"
#include "tests/product/search/search_support.h"
#include "tests/support/other_account.h"

namespace {

namespace fs = std::filesystem;
using namespace searchtest;

// A text as a read gives it back: at its full width, padded with
// full-width blanks and, where one byte is left over, an ASCII blank.
std::string read_back(const std::string& text, size_t width) {
  std::string out = text;
  while (out.size() + 2 <= width) out += "\x81\x40";
  return pad(out, width);
}

constexpr uint8_t kKind = 3;
constexpr uint16_t kCode = 42;

// Compatible row i of the request "TV-": side A TV-nnnn, side B Xnnnn.
Compatible compatible(int i) {
  char a[16], b[16];
  std::snprintf(a, sizeof a, "TV-%04d", i);
  std::snprintf(b, sizeof b, "X%04d", i);
  Compatible c{kKind, kCode, a, 4, 7, b};
  c.f05008 = static_cast<uint32_t>(i * 3);
  c.f05009 = "n12 " + std::to_string(i);
  c.f05010 = "n13";
  for (int t = 0; t < 4; ++t) c.f05011[t] = "t" + std::to_string(t) + " " + std::to_string(i);
  c.f05012 = "side " + std::to_string(i);
  c.f05013 = "other side";
  return c;
}

RowImage answer_row(int i) {
  Compatible c = compatible(i);
  RowImage r{4, 7, read_back(c.number_b, 26), c.f05008, read_back(c.f05009, 19), read_back(c.f05010, 10)};
  for (int t = 0; t < 4; ++t) r.f08014[t] = read_back(c.f05011[t], 50);
  r.f08015 = read_back(c.f05012, 28);
  return r;
}

HeaderImage request_header(unsigned long id) {
  HeaderImage h = sample_header();
  h.request_id = id;
  h.kind = kKind;
  h.code = kCode;
  h.number = "TV-";
  return h;
}

// The request: the header and the sample rows, which the answer must
// leave alone where it has no row.
std::string request_image(const HeaderImage& h) {
  std::string image = header_image(h);
  for (unsigned r = 0; r < 500; ++r) image += row_image(sample_row(r));
  return image;
}

std::string request_image(unsigned long id) { return request_image(request_header(id)); }

// The request `id` for the number `number`.
std::string request_image(unsigned long id, const std::string& number) {
  HeaderImage h = request_header(id);
  h.number = number;
  return request_image(h);
}

// Compatible rows 0, 1, ... with side A's number `numbers[i]`.
std::vector<Compatible> compatible_rows(std::initializer_list<const char*> numbers) {
  std::vector<Compatible> rows;
  for (const char* number : numbers) {
    Compatible c = compatible(static_cast<int>(rows.size()));
    c.number_a = number;
    rows.push_back(c);
  }
  return rows;
}

// The answer's first `rows` rows are those CompatibleSearch listed.
void expect_rows_as_listed(const TovxRecord& record, const CompatibleList& list, int rows) {
  for (int r = 0; r < rows; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(record.Row[r].RowKind, list.HitKind[r]);
    EXPECT_EQ(record.Row[r].RowCode, list.HitCode[r]);
    EXPECT_EQ(pad(list.HitNumber[r], 26), record.Row[r].RowNumber);
    EXPECT_EQ(record.Row[r].RowF08011, list.HitF05008[r]);
    EXPECT_EQ(pad(list.HitSideText[r], 28), record.Row[r].RowF08015);
  }
}

// The file the answer of `listed` rows must give (`more`: F08006).
std::string answer_image(unsigned long id, int listed, bool more) {
  HeaderImage h = request_header(id);
  h.answer = more ? 1 : 0;
  h.listed = static_cast<unsigned>(listed);
  std::string image = header_image(h);
  for (int r = 0; r < 500; ++r) {
    if (r < listed) {
      image += row_image(answer_row(r));
    } else if (r == 0) {
      image += row_image({});  // the request row's own result fields, blank
    } else {
      image += row_image(sample_row(static_cast<unsigned>(r)));
    }
  }
  return image;
}

class TovxBridgeOnServer : public OnServer {
 protected:
  void SetUp() override {
    OnServer::SetUp();
    fs::create_directories(drives.folder('C') / "TOVX");
  }

  void load_rows(int count) {
    std::vector<Compatible> rows;
    for (int i = 0; i < count; ++i) rows.push_back(compatible(i));
    // Decoys: another code, a row not in use, another number.
    Compatible other = compatible(9000);
    other.code_a = kCode + 1;
    Compatible unused = compatible(9001);
    unused.tempry = 1;
    Compatible elsewhere = compatible(9002);
    elsewhere.number_a = "TW-1";
    rows.insert(rows.end(), {other, unused, elsewhere});
    load(*pcc, rows);
  }

  fs::path native() const { return drives.folder('C') / "TOVX" / "TOVX.DAT"; }
  uint8_t answer() { return TovxCompatible1(path.c_str()); }

  // The answer file as a record.
  std::unique_ptr<TovxRecord> answer_record() {
    auto record = std::make_unique<TovxRecord>();
    EXPECT_EQ(ComRecToComMem(0, path.c_str(), record.get()), 0);
    return record;
  }

  // CompatibleSearch for the bridge's request (`number` of kKind, kCode)
  // into an empty list.
  const CompatibleList& compatible_search(const std::string& number = "TV-") {
    CompatibleList& list = pcc->RecordArea1.Compatible;
    list.SearchKind = kKind;
    list.SearchCode = kCode;
    list.HitCount = 0;
    set_text(list.SearchNumber, number);
    EXPECT_EQ(CompatibleSearch(pcc.get()), 0);
    return list;
  }

  // Request `id` for `number` answers 0 and lists exactly the `listed`
  // rows CompatibleSearch lists for the same number, in its order.
  void expect_listed_as_compatible_search(unsigned long id, const std::string& number, int listed) {
    write_bytes(native(), request_image(id, number));
    ASSERT_EQ(answer(), 0);
    auto record = answer_record();
    const CompatibleList& list = compatible_search(number);
    EXPECT_EQ(list.HitCount, listed);
    ASSERT_EQ(record->HeaderF08007, list.HitCount);
    expect_rows_as_listed(*record, list, list.HitCount);
  }

  // A request that the server fails: result 3, the failure reported, and
  // neither the request file nor f080 changed.
  void expect_failure_changes_nothing(unsigned long id) {
    load_rows(3);
    const std::string image = request_image(id);
    write_bytes(native(), image);
    for (int i = 0; i < 4; ++i) boxes.script().push(platform::win::IDOK);
    EXPECT_EQ(answer(), 3);
    EXPECT_FALSE(boxes.shown().empty()) << "the failure is reported";
    EXPECT_EQ(read_bytes(native()), image);
    EXPECT_EQ(role->value("SELECT count(*) FROM f080"), "0");
  }

  platform::fs::TempDrives drives{"C:fixed"};
  const std::string path = "C:\\TOVX\\TOVX.DAT";
};

TEST_F(TovxBridgeOnServer, AnswersOfZeroOneAndMoreRowsGiveTheExpectedFile) {
  for (int listed : {0, 1, 255, 256, 500}) {
    SCOPED_TRACE(testing::Message() << listed << " rows");
    role->value("TRUNCATE f050, f080;");
    load_rows(listed);
    const unsigned long id = 1000 + static_cast<unsigned long>(listed);
    write_bytes(native(), request_image(id));
    ASSERT_EQ(answer(), 0);
    std::string got = read_bytes(native());
    std::string want = answer_image(id, listed, false);
    ASSERT_EQ(got.size(), want.size());
    for (size_t at = 0; at < want.size(); ++at) {
      if (got[at] == want[at]) continue;
      size_t row = at < 58 ? 0 : (at - 58) / 296;
      FAIL() << "first difference at byte " << at << " (row " << row << "): got \"" << got.substr(at, 20)
             << "\", want \"" << want.substr(at, 20) << "\"";
    }
    EXPECT_EQ(role->value("SELECT count(*) FROM f080 WHERE f08001 = " + std::to_string(id)),
              std::to_string(std::max(listed, 1)));
  }
}

TEST_F(TovxBridgeOnServer, MoreThanFiveHundredFindingsListTheFirstFiveHundred) {
  load_rows(520);
  write_bytes(native(), request_image(77));
  ASSERT_EQ(answer(), 0);
  EXPECT_EQ(read_bytes(native()), answer_image(77, 500, true));
}

TEST_F(TovxBridgeOnServer, ASecondRunReplacesTheRequestRowAndItsAnswer) {
  load_rows(3);
  write_bytes(native(), request_image(42));
  ASSERT_EQ(answer(), 0);
  role->value("DELETE FROM f050 WHERE f05008 = 6;");  // compatible row 2 leaves
  write_bytes(native(), request_image(42));
  ASSERT_EQ(answer(), 0);
  EXPECT_EQ(role->value("SELECT count(*) FROM f080 WHERE f08001 = 42 AND f08002 = 0"), "1");
  EXPECT_EQ(role->value("SELECT string_agg(f08002::text, ',' ORDER BY f08002) FROM f080 WHERE f08001 = 42"), "0,1");
  EXPECT_EQ(read_bytes(native()), answer_image(42, 2, false));
}

// The bridge run by another account over a request file it can only
// rewrite in place (root's, mode 666): an answer cut short by the file-size
// limit is result 2 with the request file byte for byte as it was; result 5
// where not even the request's bytes can be put back; without the limit
// the file holds the whole answer and keeps its owner.
TEST_F(TovxBridgeOnServer, AnAnswerCutShortInPlaceLeavesTheRequestFileAsItWas) {
  load_rows(300);
  fs::path folder = native().parent_path();
  ASSERT_NO_FATAL_FAILURE(open_folder_to_other(folder, drives.root()));
  const std::string image = request_image(61);
  const std::string whole = answer_image(61, 300, false);
  const std::string torn = whole.substr(0, 64 * 1024) + image.substr(64 * 1024);
  struct Case {
    rlim_t cut;
    bool nothing_after;
    int result;
    const std::string& left;
  } cases[] = {
      {64 * 1024, false, 2, image},
      {148000, false, 2, image},
      {64 * 1024, true, 5, torn},
      {RLIM_INFINITY, false, 0, whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cut << (c.nothing_after ? ", nothing after" : ""));
    write_bytes(native(), image);
    ASSERT_EQ(::chown(native().c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(native().c_str(), 0666), 0);
    EXPECT_EQ(testsupport::run_as_other([&] {
                if (!cut_writes_at(c.cut, c.nothing_after)) return 101;
                return static_cast<int>(answer());
              }),
              c.result);
    const std::string got = read_bytes(native());
    EXPECT_TRUE(got == c.left) << "first difference at byte "
                               << std::distance(c.left.begin(), std::mismatch(c.left.begin(), c.left.end(),
                                                                              got.begin(), got.end())
                                                                    .first);
    struct stat st {};
    ASSERT_EQ(::stat(native().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  }
}

TEST_F(TovxBridgeOnServer, AnUnreadableRequestIsAFailureAndChangesNothing) {
  load_rows(2);
  const std::string image = request_image(7);
  const std::string truncated = image.substr(0, image.size() - 100);
  write_bytes(native(), truncated);
  EXPECT_EQ(answer(), 1);
  EXPECT_EQ(read_bytes(native()), truncated);
  EXPECT_EQ(role->value("SELECT count(*) FROM f080"), "0");

  fs::remove(native());
  EXPECT_EQ(answer(), 1);
  EXPECT_FALSE(fs::exists(native())) << "no answer is made up for a request that was never there";
}

// A found row whose kind, code or reference value has more digits than
// its field is written with the number's first digits; the answer stands.
TEST_F(TovxBridgeOnServer, AnAnswerWiderThanItsFieldsKeepsTheFirstDigits) {
  Compatible wide = compatible(0);
  wide.kind_b = 12;          // one digit
  wide.code_b = 12345;       // four digits
  wide.f05008 = 123456789;   // eight digits
  load(*pcc, {wide});
  write_bytes(native(), request_image(8));
  EXPECT_EQ(answer(), 0);
  std::string want = answer_image(8, 1, false);
  want.replace(58, 5, "11234");
  want.replace(58 + 31, 8, "12345678");
  EXPECT_EQ(read_bytes(native()), want);
}

// "AB" and "AB　" read back alike: the bridge lists the number once, as the
// compatible search does.
TEST_F(TovxBridgeOnServer, ANumberStoredInTwoFormsThatReadBackAlikeIsListedOnce) {
  Compatible plain = compatible(1), blank = compatible(2);
  plain.number_b = "AB";
  blank.number_b = "AB\x81\x40";
  load(*pcc, {plain, blank});
  write_bytes(native(), request_image(9));
  ASSERT_EQ(answer(), 0);
  auto record = answer_record();
  EXPECT_EQ(record->HeaderF08007, 1);
  EXPECT_EQ(std::string(record->Row[0].RowNumber), read_back("AB", 26));
  EXPECT_EQ(compatible_search().HitCount, 1);
}

// The searched number loses its trailing blanks first and then ends at its
// first byte without a full-width form: "0446" + DEL finds the three
// numbers that begin with 0446; "0446 " + a control byte keeps its blank
// and finds only 0446 itself (stored padded with blanks); a blank before a
// control byte finds no number that does not begin with a blank; a
// double-byte character of row 0x85 is kept, however a cell may look.
TEST_F(TovxBridgeOnServer, TheSearchedNumberEndsAtAByteWithoutAFullWidthForm) {
  load(*pcc, compatible_rows({"0446-1", "04462", "0446", "0447", "044", "0446\x85\x41"}));
  struct Case {
    std::string number;
    unsigned listed;
  } cases[] = {
      {"0446\x7f" "9", 4},       {"0446\t9", 4},          {"0446\x01" "9", 4},
      {"0446 \x1a", 1},          {"0446  \x1a  ", 1},     {" \x1a", 0},
      {"0446\x85\x41", 1},      {"0446\x85\x41\x1a", 1}, {"044\x1a" "6", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.number));
    write_bytes(native(), request_image(10, c.number));
    ASSERT_EQ(answer(), 0);
    auto record = answer_record();
    EXPECT_EQ(record->HeaderF08007, c.listed);
    // The request row keeps the number as it came.
    EXPECT_EQ(std::string(record->RequestNumber).substr(0, c.number.size()), c.number);
  }
}

TEST_F(TovxBridgeOnServer, WithoutTheRolesPasswordTheDatabaseCannotBeReached) {
  load_rows(1);
  const std::string image = request_image(9);
  write_bytes(native(), image);
  for (const char* password : {"wrong", ""}) {
    SCOPED_TRACE(password);
    platform::settings::set_override(search::kSettingDbPassword, password);
    boxes.script().push(platform::win::IDOK);
    EXPECT_EQ(answer(), 4);
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.shown().back().text, "ネットワークに接続出来ません。");
    EXPECT_EQ(read_bytes(native()), image);
  }
  // No login role configured: no attempt at all, never a fallback.
  role->use_in_settings();
  platform::settings::set_override(search::kSettingDbUser, "");
  boxes.script().push(platform::win::IDOK);
  EXPECT_EQ(answer(), 4);
  EXPECT_EQ(role->value("SELECT count(*) FROM f080"), "0");
}

TEST_F(TovxBridgeOnServer, TheAnswerMatchesTheCompatibleSearch) {
  std::vector<Compatible> rows;
  for (int i = 0; i < 30; ++i) rows.push_back(compatible(i));
  // Found from side B, and one found twice.
  Compatible back{4, 7, "Y-BACK", kKind, kCode, "TV-9"};
  back.f05013 = "from B";
  Compatible again{4, 7, "X0003", kKind, kCode, "TV-0003"};
  rows.insert(rows.end(), {back, again});
  load(*pcc, rows);
  write_bytes(native(), request_image(31));
  ASSERT_EQ(answer(), 0);
  auto record = answer_record();
  const CompatibleList& list = compatible_search();
  ASSERT_EQ(list.HitCount, 31);
  ASSERT_EQ(record->HeaderF08007, 31);
  expect_rows_as_listed(*record, list, 31);
  EXPECT_EQ(std::string(record->Row[30].RowNumber), read_back("Y-BACK", 26));
}

// Requests with control bytes, blanks before and after them and a
// double-byte character of row 0x85: the bridge lists exactly the rows
// that CompatibleSearch lists, in its order, and as many as the number
// taken as the compatible search takes it finds (trailing blanks dropped,
// then ended at the first byte without a full-width form, then matched as
// a prefix of the stored number, which is padded with blanks).
TEST_F(TovxBridgeOnServer, TheBridgeAndTheCompatibleSearchAgreeOnControlByteRequests) {
  std::vector<Compatible> rows =
      compatible_rows({"04465", "04465A", "04465 B", "04465\x1a", " 04465", "", "0446\x85\x41", "0446"});
  Compatible back{4, 7, "Y-1", kKind, kCode, "04465C"};  // found from side B
  back.f05013 = "from B";
  rows.push_back(back);
  load(*pcc, rows);
  struct Case {
    std::string number;
    int listed;
  } cases[] = {
      {"04465 \x1a", 2},      {" \x1a", 2},         {"\x1a", 9},
      {"04465\x1a", 5},       {"04465 ", 5},        {"04465\t9", 5},
      {"0446\x85\x41", 1},   {"0446\x01", 7},      {"0446\x85\x41\x1a", 1},
      {"04465 \x1a ", 2},     {"\x7f" "04465", 9},  {"0446 \x80X", 1},
      {"  ", 9},               {"04465\xff", 5},     {"0446\xa0 ", 7},
  };
  unsigned long id = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.number));
    ASSERT_NO_FATAL_FAILURE(expect_listed_as_compatible_search(++id, c.number, c.listed));
  }
}

// The server fails the stored function (an error, or the connection ends
// inside it): the layer reports it, the caller gets 3 and keeps running,
// and neither f080 nor the request file changes.
TEST_F(TovxBridgeOnServer, AFailingStoredFunctionIsResultThreeAndChangesNothing) {
  const std::string args = "(integer, integer, integer, integer, integer, integer, integer)";
  role->value("ALTER FUNCTION p771_pg_compatiblesearchtovx" + args + " RENAME TO p771_kept_aside;");
  struct Failure {
    const char* name;
    const char* body;
  };
  for (const Failure& f : {Failure{"raises", "RAISE EXCEPTION 'out of order'; RETURN 0;"},
                           Failure{"connection ends", "PERFORM pg_terminate_backend(pg_backend_pid()); RETURN 0;"}}) {
    SCOPED_TRACE(f.name);
    role->value("CREATE FUNCTION p771_pg_compatiblesearchtovx" + args +
                " RETURNS integer LANGUAGE plpgsql AS $f$ BEGIN " + f.body + " END $f$;");
    expect_failure_changes_nothing(55);
    role->value("DROP FUNCTION p771_pg_compatiblesearchtovx" + args + ";");
    role->value("TRUNCATE f050, f080;");
  }
  role->value("ALTER FUNCTION p771_kept_aside" + args + " RENAME TO p771_pg_compatiblesearchtovx;");
  load_rows(1);
  write_bytes(native(), request_image(56));
  EXPECT_EQ(answer(), 0);
}

// The connection ends while the answer is read through the cursor: at its
// declaration (the guard is folded while the DECLARE is planned) or at a
// FETCH (the guard runs for each row read). The caller gets 3 and keeps
// running; f080 and the request file stay as they were.
TEST_F(TovxBridgeOnServer, ALostConnectionInTheCursorIsResultThreeAndChangesNothing) {
  struct Moment {
    const char* statement;
    const char* volatility;
  };
  for (const Moment& m : {Moment{"DECLARE", "IMMUTABLE"}, Moment{"FETCH", "VOLATILE"}}) {
    SCOPED_TRACE(m.statement);
    role->value(std::string("CREATE FUNCTION f080_guard() RETURNS boolean LANGUAGE plpgsql ") + m.volatility +
                " AS $f$ BEGIN IF current_query() LIKE '" + m.statement +
                "%' THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF; RETURN true; END $f$;"
                "ALTER TABLE f080 ENABLE ROW LEVEL SECURITY; ALTER TABLE f080 FORCE ROW LEVEL SECURITY;"
                "CREATE POLICY f080_guard ON f080 USING (f080_guard()) WITH CHECK (true);");
    expect_failure_changes_nothing(57);
    role->value("DROP POLICY f080_guard ON f080; ALTER TABLE f080 NO FORCE ROW LEVEL SECURITY;"
                "ALTER TABLE f080 DISABLE ROW LEVEL SECURITY; DROP FUNCTION f080_guard();");
    role->value("TRUNCATE f050, f080;");
  }
  load_rows(1);
  write_bytes(native(), request_image(58));
  EXPECT_EQ(answer(), 0);
}

// Every row of request `id` in f080 but its id, one per line in row order.
std::string answer_rows(const SearchRole& role, unsigned long id) {
  return role.value(
      "SELECT coalesce(string_agg(concat_ws('|', f08002, f08003, f08004, f08005, a08005, f08006, f08007, f08008, "
      "f08009, f08010, a08010, f08011, f08012, a08012, f08013, a08013, f08014, a08014, f08015, a08015, tempry, "
      "exflag), E'\\n' ORDER BY f08002, f08011), '') FROM f080 WHERE f08001 = " +
      std::to_string(id));
}

// Rows an earlier answer (or anything else) left under the request id are
// gone or rewritten: f080 holds for the request what it holds for the same
// request asked for the first time, and the file is the same answer.
TEST_F(TovxBridgeOnServer, RowsLeftUnderTheRequestIdLeaveNoTraceInTheAnswer) {
  // Copies of the first answer's rows under id 600, row numbers moved by
  // `shift`, with another reference value.
  auto copies = [](const char* where, int shift) {
    return "INSERT INTO f080 SELECT 600, f08002 + " + std::to_string(shift) +
           ", f08003, f08004, f08005, a08005, f08006, f08007, f08008, f08009, f08010, a08010, f08011 + 7, "
           "f08012, a08012, f08013, a08013, f08014, a08014, f08015, a08015, tempry, exflag FROM f080 "
           "WHERE f08001 = 500 AND " +
           where + ";";
  };
  struct Case {
    const char* name;
    int listed;
    std::string left;
  } cases[] = {
      {"nothing", 5, ""},
      {"a shorter answer", 5, copies("f08002 BETWEEN 1 AND 2", 0)},
      {"a longer answer", 5, copies("f08002 <> 0", 0) + copies("f08002 <> 0", 4)},
      {"a longer answer, none found now", 0, copies("f08002 <> 0", 0) + copies("f08002 <> 0", 3)},
      {"row numbers twice and three times", 5,
       copies("f08002 BETWEEN 1 AND 2", 0) + copies("f08002 BETWEEN 1 AND 2", 0) + copies("f08002 = 1", 0)},
      {"numbers no answer gives", 5, copies("f08002 = 1", -2) + copies("f08002 = 1", 599) + copies("f08002 = 1", 32766)},
      {"rows not in use", 5,
       copies("f08002 BETWEEN 1 AND 3", 0) + "UPDATE f080 SET tempry = 1, exflag = 9, f08006 = 3, f08007 = 4, "
                                             "f08005 = 'old', f08003 = 2 WHERE f08001 = 600;"},
      {"a request row of another answer", 5, copies("true", 0) + "UPDATE f080 SET f08006 = 1, f08007 = 9 "
                                                                  "WHERE f08001 = 600 AND f08002 = 0;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    role->value("TRUNCATE f050, f080;");
    load_rows(c.listed);
    write_bytes(native(), request_image(500));
    ASSERT_EQ(answer(), 0);
    const std::string first = answer_rows(*role, 500);
    ASSERT_EQ(std::count(first.begin(), first.end(), '\n'), std::max(c.listed, 1) - 1);

    if (!c.left.empty()) role->value(c.left);
    write_bytes(native(), request_image(600));
    ASSERT_EQ(answer(), 0);
    EXPECT_EQ(answer_rows(*role, 600), first);
    EXPECT_EQ(read_bytes(native()), answer_image(600, c.listed, false));
  }
}

// A number found again (same kind, code and number as it reads back: a
// full-width blank at its end reads back as the padding) is listed once,
// where it was first found; a number that differs in kind, code or text,
// a one-byte blank at its end included, is listed as found; wildcards and
// separators in a number stand for themselves. The bridge lists what CompatibleSearch
// lists, row for row.
TEST_F(TovxBridgeOnServer, NumbersFoundAgainAndNumbersAlmostAlikeAreListedAsTheCompatibleSearchListsThem) {
  auto row = [](const char* a, uint8_t kind_b, uint16_t code_b, const char* b) {
    static int serial = 0;
    Compatible c = compatible(++serial);
    c.number_a = a;
    c.kind_b = kind_b;
    c.code_b = code_b;
    c.number_b = b;
    return c;
  };
  Compatible back{4, 7, "Q/1", kKind, kCode, "TV%B"};  // found from side B
  load(*pcc, {row("TV%1", 4, 7, "Q/1"),     row("TV%2", 4, 7, "Q/1"),       row("TV%3", 5, 7, "Q/1"),
              row("TV%4", 4, 8, "Q/1"),     row("TV%5", 4, 7, "Q/1 "),      row("TV%6", 4, 7, "Q/1\x81\x40"),
              row("TV%7", 4, 7, "Q/1\x1a"), row("TV%8", 4, 7, "Q|1"),       row("TV_9", 4, 7, "Q/1"),
              row("TVX1", 4, 7, "4/7"),     row("TV\\1", 4, 7, "Q\\1"),    row("TV%A", 4, 7, "q/1"),
              row("TV%B", 7, 4, "Q/1"),     row("TV%C", 4, 7, "Q/\x85\x41"), back});
  struct Case {
    std::string number;
    int listed;
  } cases[] = {
      {"TV%", 9}, {"TV_", 1}, {"TV\\", 1}, {"TV", 11}, {"TVX", 1}, {"TV%1", 1}, {"Q/", 0},
  };
  unsigned long id = 700;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.number));
    ASSERT_NO_FATAL_FAILURE(expect_listed_as_compatible_search(++id, c.number, c.listed));
  }
}

// Findings that come again among the first 500 do not take a place in the
// list: 510 findings with 10 found again list all 500 numbers with nothing
// more; one finding further lists the first 500 and says there is more.
TEST_F(TovxBridgeOnServer, NumbersFoundAgainTakeNoPlaceInAFullList) {
  struct Case {
    int findings;
    int more;
  } cases[] = {{510, 0}, {511, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.findings);
    role->value("TRUNCATE f050, f080;");
    std::vector<Compatible> rows;
    for (int i = 0; i < c.findings; ++i) {
      Compatible r = compatible(i);
      // Every 50th finding from the 25th on is the finding before it again.
      if (i % 50 == 25) r.number_b = compatible(i - 1).number_b;
      rows.push_back(r);
    }
    load(*pcc, rows);
    write_bytes(native(), request_image(800));
    ASSERT_EQ(answer(), 0);
    auto record = answer_record();
    EXPECT_EQ(record->HeaderF08007, 500);
    EXPECT_EQ(record->HeaderF08006, c.more);
    EXPECT_EQ(role->value("SELECT count(*) FROM f080 WHERE f08001 = 800"), "500");
    // Row 499 of the list is the 510th finding: findings 25, 75, ..., 475
    // took no place.
    EXPECT_EQ(role->value("SELECT f08011 FROM f080 WHERE f08001 = 800 AND f08002 = 499"),
              std::to_string(compatible(509).f05008));
    EXPECT_EQ(std::string(record->Row[255].RowNumber), read_back(compatible(260).number_b, 26));
  }
}

// Findings under one searched number come in the order they were stored,
// and a number found again keeps its first finding.
TEST_F(TovxBridgeOnServer, FindingsUnderOneNumberComeInTheOrderTheyWereStored) {
  auto row = [](const char* a, const char* b, uint32_t reference) {
    Compatible c = compatible(1);
    c.number_a = a;
    c.number_b = b;
    c.f05008 = reference;
    return c;
  };
  load(*pcc, {row("TV-1", "Y2", 1), row("TV-1", "Y1", 2), row("TV-1", "Y2", 3), row("TV-0", "Y3", 4)});
  write_bytes(native(), request_image(900));
  ASSERT_EQ(answer(), 0);
  auto record = answer_record();
  ASSERT_EQ(record->HeaderF08007, 3);
  EXPECT_EQ(record->Row[0].RowF08011, 4u);
  EXPECT_EQ(record->Row[1].RowF08011, 1u);
  EXPECT_EQ(record->Row[2].RowF08011, 2u);
  const CompatibleList& list = compatible_search();
  ASSERT_EQ(list.HitCount, 3);
  expect_rows_as_listed(*record, list, 3);
}

}  // namespace
