// ZenginFormatInput: result files with and without line ends, the header
// date, header-only files, the table's room, broken files; and an
// independent reader script over the files the writer makes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/comm/zengin_exports.h"
#include "tests/common/comm/zengin/zengin_fixture.h"
#include "tests/support/debian_python.h"

namespace {

using namespace zengintest;

// A result file: the request file of the sample with result codes at 112.
std::string result_bytes(const std::string& request, const std::string& line_end) {
  std::string out;
  for (size_t at = 0; at < request.size(); at += 120) {
    std::string rec = request.substr(at, 120);
    if (rec[0] == '2') rec[111] = static_cast<char>('0' + (at / 120) % 10);
    out += rec + line_end;
  }
  return out;
}

class ZenginInputTest : public ZenginTest {
 protected:
  std::string request_of(std::vector<ZenginTransferRow>& table, uint16_t rows) {
    ZenginFormatOutput(0, "T", "C:\\ZG\\", 3, 20240315, table.data(), rows);
    std::string bytes = read("C:\\ZG\\SOFURI20240315");
    remove("C:\\ZG\\SOFURI20240315");
    return bytes;
  }
};

TEST_F(ZenginInputTest, ReadsResultFilesWithAndWithoutLineEnds) {
  auto sent = sample_table();
  std::string request = request_of(sent, 3);
  for (const char* line_end : {"", "\r\n"}) {
    std::string bytes = result_bytes(request, line_end);
    // The header's month and day 0401 with the year of the file number.
    bytes.replace(54, 4, "0401");
    write("C:\\ZG\\SOFURI-R20240315.txt", bytes);
    std::vector<ZenginTransferRow> got(10);
    uint16_t rows = 0;
    ZenginFormatInput(0, "T", "C:\\ZG\\", 3, 20240315, got.data(), &rows);
    ASSERT_EQ(rows, 2) << "line end " << std::strlen(line_end);
    for (int i = 1; i <= 2; ++i) {
      const ZenginTransferRow& in = got[i];
      const ZenginTransferRow& out = sent[i + 1];
      EXPECT_EQ(in.TransferDate, 20240401u);
      EXPECT_EQ(in.RequesterCode, 1234567890.0);
      EXPECT_EQ(std::string(in.RequesterName), std::string(sent[1].RequesterName, 40));
      EXPECT_EQ(in.PayeeBank, out.PayeeBank);
      EXPECT_STREQ(in.PayeeBankName, out.PayeeBankName);
      EXPECT_EQ(in.PayeeBranch, out.PayeeBranch);
      EXPECT_STREQ(in.PayeeBranchName, out.PayeeBranchName);
      EXPECT_EQ(in.PayeeDepositKind, out.PayeeDepositKind);
      EXPECT_EQ(in.PayeeAccount, out.PayeeAccount);
      EXPECT_STREQ(in.PayeeName, out.PayeeName);
      EXPECT_EQ(in.Amount, out.Amount);
      EXPECT_EQ(in.SecondAmount, out.Amount);
      EXPECT_EQ(in.NewCode, 1);
      EXPECT_EQ(in.CustomerCode, out.CustomerCode);
      EXPECT_EQ(in.ResultCode, i);  // record i carries i at position 112
      EXPECT_EQ(std::string(in.Note), std::string(36, ' '));
    }
    EXPECT_EQ(got[3].PayeeBank, 0) << "nothing past the last data record";
  }
}

TEST_F(ZenginInputTest, HeaderOnlyAndEmptyFilesGiveNoRows) {
  auto sent = sample_table();
  std::string request = request_of(sent, 3);
  for (const std::string& bytes : {request.substr(0, 120), request.substr(0, 120) + "\r\n",
                                   request.substr(0, 120) + request.substr(360), std::string()}) {
    write("C:\\ZG\\KYFURI-R00000001.txt", bytes);
    std::vector<ZenginTransferRow> got(4);
    uint16_t rows = 3;
    ZenginFormatInput(0, "T", "C:\\ZG\\", 1, 1, got.data(), &rows);
    EXPECT_EQ(rows, 0) << bytes.size();
  }
}

TEST_F(ZenginInputTest, AFileLongerThanTheTableStopsAtItsRoom) {
  auto sent = large_table(50);
  std::string request = request_of(sent, 50);
  write("C:\\ZG\\SOFURI-R20240315.txt", request);
  // Room for 10 rows (row 0 unused): the eleventh data record is refused.
  std::vector<ZenginTransferRow> got(11);
  ZenginTransferRow guard{};
  guard.PayeeBank = 4321;
  got.push_back(guard);
  EXPECT_EXIT(
      {
        expect_fatal_containing("表の10行を超えています");
        uint16_t rows = 10;
        ZenginFormatInput(0, "T", "C:\\ZG\\", 3, 20240315, got.data(), &rows);
      },
      ::testing::ExitedWithCode(1), "box-matched");
  // Exactly the room is fine.
  std::vector<ZenginTransferRow> fits(50);
  uint16_t rows = 49;
  ZenginFormatInput(0, "T", "C:\\ZG\\", 3, 20240315, fits.data(), &rows);
  EXPECT_EQ(rows, 49);
}

TEST_F(ZenginInputTest, BrokenMissingAndWrongKindFilesAreFatal) {
  auto sent = sample_table();
  std::string request = request_of(sent, 3);
  write("C:\\ZG\\JIFURI-R00000001.txt", request.substr(0, 200));
  write("C:\\ZG\\JIFURI-R00000002.txt", request.substr(0, 50));
  // A header and then a mebibyte of noise; two good data records and then
  // a record of no known type.
  std::string noise(1 << 20, ' ');
  uint32_t x = 88172645u;
  for (char& ch : noise) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    ch = static_cast<char>('3' + x % 5);
  }
  write("C:\\ZG\\JIFURI-R00000004.txt", request.substr(0, 120) + noise);
  std::string bad = request.substr(0, 3 * 120) + std::string(120, 'X') + request.substr(3 * 120);
  write("C:\\ZG\\JIFURI-R00000005.txt", bad);
  struct Case {
    uint8_t kind;
    uint32_t file_no;
    const char* text;
  } cases[] = {
      {4, 1, "読み込み出来ません"},
      {4, 2, "読み込み出来ません"},
      {4, 3, "在りません"},
      {9, 1, "振込ファイルの種類[9]"},
      {4, 4, "の2番目のレコードが"},
      {4, 5, "の4番目のレコードが"},
  };
  for (const Case& c : cases) {
    std::vector<ZenginTransferRow> got(4);
    EXPECT_EXIT(
        {
          expect_fatal_containing(c.text);
          uint16_t rows = 3;
          ZenginFormatInput(0, "T", "C:\\ZG\\", c.kind, c.file_no, got.data(), &rows);
        },
        ::testing::ExitedWithCode(1), "box-matched")
        << c.file_no;
  }
}

// Not a result file: a FIFO in its place (which would block a reader for
// ever), a link, and bytes whose first record is no header record.
TEST_F(ZenginInputTest, OnlyARegularFileWithAHeaderIsRead) {
  auto sent = sample_table();
  std::string request = request_of(sent, 3);
  ASSERT_EQ(::mkfifo(native("C:\\ZG\\JIFURI-R00000005.txt").c_str(), 0600), 0);
  write("C:\\ZG\\JIFURI-R00000007.txt", request);
  std::filesystem::create_symlink(native("C:\\ZG\\JIFURI-R00000007.txt"), native("C:\\ZG\\JIFURI-R00000006.txt"));
  std::string noise;
  uint32_t x = 2463534242u;
  for (int i = 0; i < 89 * 120; ++i) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    noise += static_cast<char>(x & 0xFF);
  }
  noise[0] = '2';  // even a first byte of a data record is no header
  write("C:\\ZG\\JIFURI-R00000008.txt", noise);
  write("C:\\ZG\\JIFURI-R00000009.txt", request.substr(120));
  struct Case {
    uint32_t file_no;
    const char* text;
  } cases[] = {{5, "オープン出来ません"},
               {6, "オープン出来ません"},
               {8, "ヘッダー・レコードではありません"},
               {9, "ヘッダー・レコードではありません"}};
  for (const Case& c : cases) {
    std::vector<ZenginTransferRow> got(100);
    EXPECT_EXIT(
        {
          // A reader blocked on the FIFO is ended by the alarm instead.
          ::alarm(60);
          expect_fatal_containing(c.text);
          uint16_t rows = 99;
          ZenginFormatInput(0, "T", "C:\\ZG\\", 4, c.file_no, got.data(), &rows);
        },
        ::testing::ExitedWithCode(1), "box-matched")
        << c.file_no;
  }
  // The file the link named is read as it stands.
  std::vector<ZenginTransferRow> got(4);
  uint16_t rows = 3;
  ZenginFormatInput(0, "T", "C:\\ZG\\", 4, 7, got.data(), &rows);
  EXPECT_EQ(rows, 2);
}

// A field out of its form (letters or a sign among the digits, control
// bytes or a split character in a text) stops the read at its record,
// named by its number; nothing of the record is read as a transfer.
TEST_F(ZenginInputTest, AFieldOutOfItsFormStopsTheReadAtItsRecord) {
  auto sent = sample_table();
  const std::string request = request_of(sent, 3);  // header, two data records, trailer, end
  struct Case {
    size_t record;  // from 0, the header
    size_t first;   // position from 1
    const char* bytes;
    const char* text;
  } cases[] = {
      {2, 81, "00001a3450", "の3番目のレコードが"},  // no 1 yen
      {1, 81, "      -500", "の2番目のレコードが"},
      {1, 2, "-001", "の2番目のレコードが"},
      {1, 43, " ", "の2番目のレコードが"},
      {1, 44, "12 4567", "の2番目のレコードが"},
      {1, 91, "x", "の2番目のレコードが"},
      {1, 92, "00012X", "の2番目のレコードが"},
      {2, 112, "A", "の3番目のレコードが"},
      {1, 39, "12 4", "の2番目のレコードが"},
      {1, 51, "\t", "の2番目のレコードが"},
      {2, 20, "\x82", "の3番目のレコードが"},  // a lead byte that the field cuts off
      {1, 113, "\x7f", "の2番目のレコードが"},
      {0, 55, "04x1", "ヘッダー・レコードではありません"},
      {0, 5, "12345678 0", "ヘッダー・レコードではありません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "record " << c.record << " position " << c.first);
    std::string bytes = request;
    bytes.replace(c.record * 120 + c.first - 1, std::strlen(c.bytes), c.bytes);
    write("C:\\ZG\\SOFURI-R20240315.txt", bytes);
    std::vector<ZenginTransferRow> got(4);
    EXPECT_EXIT(
        {
          expect_fatal_containing(c.text);
          uint16_t rows = 3;
          ZenginFormatInput(0, "T", "C:\\ZG\\", 3, 20240315, got.data(), &rows);
        },
        ::testing::ExitedWithCode(1), "box-matched");
  }
  // The same file unchanged reads, a blank result code and a clearing
  // house number given or not.
  std::string bytes = request;
  bytes.replace(120 + 38, 4, "0123");
  write("C:\\ZG\\SOFURI-R20240315.txt", bytes);
  std::vector<ZenginTransferRow> got(4);
  uint16_t rows = 0;
  ZenginFormatInput(0, "T", "C:\\ZG\\", 3, 20240315, got.data(), &rows);
  EXPECT_EQ(rows, 2);
}

// 8,000 records of printable noise that start with "2": the first stops
// the read; none is taken for a transfer.
TEST_F(ZenginInputTest, PrintableNoiseAfterTheHeaderIsNoTransfer) {
  auto sent = sample_table();
  const std::string request = request_of(sent, 3);
  std::string bytes = request.substr(0, 120);
  uint32_t x = 2463534242u;
  for (int r = 0; r < 8000; ++r) {
    std::string record(120, ' ');
    record[0] = '2';
    for (size_t i = 1; i < record.size(); ++i) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      record[i] = static_cast<char>(0x20 + x % 0x5F);
    }
    bytes += record;
  }
  write("C:\\ZG\\SOFURI-R20240315.txt", bytes);
  std::vector<ZenginTransferRow> got(8001);
  EXPECT_EXIT(
      {
        expect_fatal_containing("の2番目のレコードが");
        uint16_t rows = 8000;
        ZenginFormatInput(0, "T", "C:\\ZG\\", 3, 20240315, got.data(), &rows);
      },
      ::testing::ExitedWithCode(1), "box-matched");
}

// The script's view of a request file, line by line.
std::vector<std::string> script_lines(const std::string& native_path, int* status) {
  std::string command = testsupport::debian_python_command() + " " + ZENGIN_READER_SCRIPT + " '" + native_path + "'";
  FILE* p = popen(command.c_str(), "r");
  std::vector<std::string> lines;
  char line[4096];
  while (p && std::fgets(line, sizeof line, p)) {
    std::string s(line);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    lines.push_back(s);
  }
  *status = p ? pclose(p) : -1;
  return lines;
}

std::string hex(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::string out;
  char two[3];
  for (unsigned char c : text) {
    std::snprintf(two, sizeof two, "%02x", c);
    out += two;
  }
  return out;
}

TEST_F(ZenginInputTest, AnIndependentReaderParsesWhatWeWrite) {
  auto table = large_table(40);
  set_text(table[7].PayeeName, "ｶﾀｶﾅ表ソ");  // trail bytes 0x5C in the name
  table[9].Marker[0] = '\0';
  ZenginFormatOutput(0, "T", "C:\\ZG\\", 2, 20240315, table.data(), 40);
  int status = -1;
  auto lines = script_lines(native("C:\\ZG\\SHFURI20240315").string(), &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(lines.size(), 1u + 38 + 2);
  const ZenginTransferRow& req = table[1];
  EXPECT_EQ(lines[0], "1 kind=12 class=0 code=1234567890 name=" + hex(std::string_view(req.RequesterName, 40)) +
                          " mmdd=315 bank=1 bankname=" + hex(std::string_view(req.RequesterBankName, 15)) +
                          " branch=123 branchname=" + hex(std::string_view(req.RequesterBranchName, 15)) +
                          " deposit=1 account=7654321");
  size_t line = 1;
  double sum = 0;
  for (size_t i = 2; i <= 40; ++i) {
    if (i == 9) continue;
    const ZenginTransferRow& r = table[i];
    sum += r.Amount;
    char expected[512];
    std::snprintf(expected, sizeof expected,
                  "2 bank=%u bankname=%s branch=%u branchname=%s deposit=%u account=%u name=%s amount=%.0f new=1 "
                  "customer=%u result=",
                  r.PayeeBank, hex(std::string_view(r.PayeeBankName, 15)).c_str(), r.PayeeBranch,
                  hex(std::string_view(r.PayeeBranchName, 15)).c_str(), r.PayeeDepositKind, r.PayeeAccount,
                  hex(std::string_view(r.PayeeName, strnlen(r.PayeeName, 30))).c_str(), r.Amount, r.CustomerCode);
    EXPECT_EQ(lines[line++], expected) << i;
  }
  char trailer[128];
  std::snprintf(trailer, sizeof trailer, "8 count=38 sum=%.0f z1=0 z2=0 z3=0 z4=0", sum);
  EXPECT_EQ(lines[line++], trailer);
  EXPECT_EQ(lines[line++], "9");
}

}  // namespace
