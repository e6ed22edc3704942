// ZenginFormatOutput: byte-exact request files of every kind, the row
// filter, field widths, refused values and failed writes that keep the
// former file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/comm/zengin_exports.h"
#include "tests/common/comm/zengin/zengin_fixture.h"

namespace {

using namespace zengintest;

// Whole files are compared, so a field that grows or shifts by one byte fails here. Each record is
// 120 bytes; the header adds up as 1+2+1+10+40+4+4+15+3+15+1+7+17. The row count passed is 3, the
// index of the last row, because row 0 is unused and row 1 supplies the header.
TEST_F(ZenginTest, WritesEveryKindByteExact) {
  struct Case {
    uint8_t kind;
    const char* name;
    const char* code;
  };
  // Kinds 4 and 5 share the code 91 and are told apart by the file name alone, so the name is
  // checked along with the bytes.
  const Case cases[] = {{1, "KYFURI", "11"}, {2, "SHFURI", "12"}, {3, "SOFURI", "21"},
                        {4, "JIFURI", "91"}, {5, "DAIKAI", "91"}};
  for (const Case& c : cases) {
    auto table = sample_table();
    ZenginFormatOutput(0, "T", "C:\\ZG\\", c.kind, 20240315, table.data(), 3);
    // The header holds month and day only, 0315, while the file name carries all eight digits.
    std::string expected = std::string("1") + c.code + "0" + "1234567890" + pad("ﾔﾏﾀﾞｼﾖｳｶｲ", 40) + "0315" +
                           "0001" + pad("ﾐｽﾞﾎ", 15) + "123" + pad("ﾎﾝﾃﾝ", 15) + "1" + "7654321" + pad("", 17);
    // Numbers are filled with zeros on the left and texts with spaces on the right: account 42
    // becomes 0000042.
    expected += "2" "0005" + pad("ﾐﾂﾋﾞｼ", 15) + "045" + pad("ｼﾌﾞﾔ", 15) + "    " "2" "0000042" +
                pad("ｽｽﾞｷ ﾀﾛｳ", 30) + "0000012345" "1" "000777" + pad("", 14) + " " + pad("", 8);
    expected += "2" "9900" + pad("ｺﾞｳｷﾞﾝ", 15) + "999" + pad("ｴｷﾏｴ", 15) + "    " "1" "9999999" +
                pad("ｻﾄｳ ﾊﾅｺ", 30) + "0000000100" "1" "999999" + pad("", 14) + " " + pad("", 8);
    // The trailer holds the number of data records and their sum, 12345 + 100 = 12445 in twelve
    // digits.
    expected += "8" "000002" "000000012445" "000000" "000000000000" "000000" "000000000000" + pad("", 65);
    expected += "9" + pad("", 119);
    std::string file = std::string("C:\\ZG\\") + c.name + "20240315";
    EXPECT_EQ(read(file), expected) << c.name;
    // A listing with just this name also shows that no temporary file stayed behind. The file is
    // removed afterwards so that the next kind starts from an empty folder.
    EXPECT_EQ(names_in("C:\\ZG"), std::vector<std::string>{std::string(c.name) + "20240315"});
    remove(file);
  }
}

// Rows 4 to 8 each miss one condition of the filter, which leaves the header, the two sample
// transfers, the trailer and the end record: five records.
TEST_F(ZenginTest, WritesOnlyMarkedRowsWithAnAmount) {
  auto table = sample_table();
  table.resize(9);
  // Row 4: marked, amount 0; row 5: amount but another marker; row 6: no
  // marker at all; rows 7 and 8: "小計" with a fifth byte where its end
  // should be, so not the marker.
  table[4] = payee(1, "ｱ", 1, "ｲ", 1, 1, "ｳ", 0, 1);
  table[5] = payee(1, "ｱ", 1, "ｲ", 1, 1, "ｳ", 500, 2);
  // The fifth byte copied is the terminating NUL, so this row is dropped for its text and not for
  // a missing end.
  std::memcpy(table[5].Marker, "合計", 5);
  table[6] = payee(1, "ｱ", 1, "ｲ", 1, 1, "ｳ", 500, 3);
  table[6].Marker[0] = '\0';
  table[7] = payee(1, "ｱ", 1, "ｲ", 1, 1, "ｳ", 500, 4);
  std::memcpy(table[7].Marker, "小計 ", 5);
  table[8] = payee(1, "ｱ", 1, "ｲ", 1, 1, "ｳ", 500, 5);
  std::memcpy(table[8].Marker, "小計X", 5);
  ZenginFormatOutput(0, "T", "C:\\ZG\\", 1, 7, table.data(), 8);
  std::string bytes = read("C:\\ZG\\KYFURI00000007");
  ASSERT_EQ(bytes.size(), 5u * 120);
  // Had one of the 500 yen rows slipped through, the count would be 3 and the sum 12945.
  EXPECT_EQ(bytes.substr(3 * 120, 19), "8000002000000012445");
}

// Rows that are all filtered out still give a complete file, unlike a row count of 0, which gives
// an empty one.
TEST_F(ZenginTest, MarkedRowsAllWithoutAmountGiveHeaderTrailerAndEnd) {
  auto table = sample_table();
  table[2].Amount = 0;
  table[3].Amount = 0;
  ZenginFormatOutput(0, "T", "C:\\ZG\\", 2, 1, table.data(), 3);
  std::string bytes = read("C:\\ZG\\SHFURI00000001");
  ASSERT_EQ(bytes.size(), 3u * 120);
  EXPECT_EQ(bytes.substr(120, 19), "8000000000000000000");
  EXPECT_EQ(bytes[240], '9');
}

TEST_F(ZenginTest, NoRowsGiveAnEmptyFileReplacingTheFormerOne) {
  write("C:\\ZG\\JIFURI00000003", "former");
  auto table = sample_table();
  ZenginFormatOutput(0, "T", "C:\\ZG\\", 4, 3, table.data(), 0);
  // Checked apart from the content, to tell an emptied file from a deleted one.
  EXPECT_TRUE(exists("C:\\ZG\\JIFURI00000003"));
  EXPECT_EQ(read("C:\\ZG\\JIFURI00000003"), "");
}

TEST_F(ZenginTest, TextsArePaddedAndCutOnCharacterBoundaries) {
  auto table = sample_table();
  // A short name, a name one byte too long that would end inside a
  // double-byte character, and a slot filled to its end without a NUL.
  set_text(table[2].PayeeName, "ABC");
  // 29 + 2 = 31 bytes for a field of 30: a plain cut would keep the first half of the last
  // character. The writer has to drop that half and put a space there.
  std::string long_name = std::string(29, 'x') + "表";
  set_text(table[3].PayeeName, long_name);
  // Overwrites the whole slot, NUL included, so the writer must stop at the field width of 15 and
  // not look for an end.
  std::memset(table[1].RequesterBankName, 'B', sizeof table[1].RequesterBankName);
  ZenginFormatOutput(0, "T", "C:\\ZG\\", 1, 9, table.data(), 3);
  std::string bytes = read("C:\\ZG\\KYFURI00000009");
  ASSERT_EQ(bytes.size(), 5u * 120);
  EXPECT_EQ(bytes.substr(62, 15), std::string(15, 'B'));
  EXPECT_EQ(bytes.substr(120 + 50, 30), pad("ABC", 30));
  EXPECT_EQ(bytes.substr(240 + 50, 30), std::string(29, 'x') + " ");
  // The amount directly follows the name, so it would be out of place if the cut name had the
  // wrong length.
  EXPECT_EQ(bytes.substr(240 + 80, 10), "0000000100");
}

TEST_F(ZenginTest, NonWholeAmountsRoundAsThePrintfFormat) {
  auto table = sample_table();
  table[2].Amount = 12345.5;  // half to even: 12346
  table[3].Amount = 100.4;
  ZenginFormatOutput(0, "T", "C:\\ZG\\", 1, 9, table.data(), 3);
  std::string bytes = read("C:\\ZG\\KYFURI00000009");
  char expected[32];
  // 12345.5 is exact in binary and therefore a true tie; taking the expected text from snprintf
  // holds the writer to the library's own rounding.
  std::snprintf(expected, sizeof expected, "%010.0f", 12345.5);
  EXPECT_EQ(bytes.substr(120 + 80, 10), expected);
  EXPECT_EQ(bytes.substr(240 + 80, 10), "0000000100");
}

// One spoiled value: a label for failure messages, the change made to a fresh sample table, and
// the text the error box must contain. Row numbers in that text are table indexes, so the
// requester is row 1.
struct Refusal {
  const char* what;
  void (*spoil)(std::vector<ZenginTransferRow>&);
  const char* text;
};

TEST_F(ZenginTest, ValuesTheirFieldsCannotHoldAreRefusedAndTheFormerFileKept) {
  // Most cases go just past a field's digits, such as bank 10000 in four digits. In the sum case
  // each amount fits its ten digits, but rows 2 to 199 are 198 transfers of 9,999,999,999, or
  // 1,979,999,999,802, one digit more than the trailer's twelve.
  const Refusal cases[] = {
      {"requester code", [](auto& t) { t[1].RequesterCode = 1e10; }, "1行目の依頼人コード"},
      {"requester bank", [](auto& t) { t[1].RequesterBank = 10000; }, "1行目の依頼人銀行コード"},
      {"requester branch", [](auto& t) { t[1].RequesterBranch = 1000; }, "1行目の依頼人支店コード"},
      {"requester deposit", [](auto& t) { t[1].RequesterDepositKind = 10; }, "1行目の依頼人預金種目"},
      {"requester account", [](auto& t) { t[1].RequesterAccount = 10000000; }, "1行目の依頼人口座番号"},
      {"payee bank", [](auto& t) { t[3].PayeeBank = 10000; }, "3行目の銀行コード"},
      {"payee branch", [](auto& t) { t[2].PayeeBranch = 1000; }, "2行目の支店コード"},
      {"payee deposit", [](auto& t) { t[2].PayeeDepositKind = 10; }, "2行目の預金種目"},
      {"payee account", [](auto& t) { t[3].PayeeAccount = 10000000; }, "3行目の口座番号"},
      {"amount", [](auto& t) { t[2].Amount = 1e10; }, "2行目の金額が桁数"},
      {"not a number", [](auto& t) { t[2].Amount = std::nan(""); }, "2行目の金額が桁数"},
      {"customer", [](auto& t) { t[3].CustomerCode = 1000000; }, "3行目の顧客コード"},
      {"negative", [](auto& t) { t[3].Amount = -5; }, "3行目の金額がマイナス"},
      {"sum", [](auto& t) { t[2].Amount = t[3].Amount = 9999999999; t.resize(200, t[2]); }, "合計金額"},
  };
  for (const Refusal& c : cases) {
    write("C:\\ZG\\KYFURI00000001", "former");
    auto table = sample_table();
    c.spoil(table);
    uint16_t rows = static_cast<uint16_t>(table.size() - 1);
    // The writer ends the process, so it runs in a child. The answer source set there does not
    // reach this process, but the folder is shared and can be checked afterwards.
    EXPECT_EXIT(
        {
          expect_fatal_containing(c.text);
          ZenginFormatOutput(0, "T", "C:\\ZG\\", 1, 1, table.data(), rows);
        },
        ::testing::ExitedWithCode(1), "box-matched")
        << c.what;
    EXPECT_EQ(read("C:\\ZG\\KYFURI00000001"), "former") << c.what;
    EXPECT_EQ(names_in("C:\\ZG"), std::vector<std::string>{"KYFURI00000001"}) << c.what;
  }
}

TEST_F(ZenginTest, KindsOutsideOneToFiveAreRefused) {
  auto table = sample_table();
  for (uint8_t kind : {0, 6, 255}) {
    EXPECT_EXIT(
        {
          expect_fatal_containing("振込ファイルの種類");
          ZenginFormatOutput(0, "T", "C:\\ZG\\", kind, 1, table.data(), 3);
        },
        ::testing::ExitedWithCode(1), "box-matched");
  }
  // A refused kind must leave nothing in the folder, not even a temporary file.
  EXPECT_TRUE(names_in("C:\\ZG").empty());
}

TEST_F(ZenginTest, AFailedWriteAtAnyPointKeepsTheFormerFileWhole) {
  // 3,000 rows make several buffered writes; the size limit cuts the
  // temporary file at the first write, inside one and at a later one.
  auto table = large_table(3000);
  // The complete file would be 3,002 records of 120 bytes, 360,240 in all, so even the largest
  // limit cuts it short.
  for (rlim_t limit : {rlim_t{0}, rlim_t{120}, rlim_t{65536}, rlim_t{300000}}) {
    write("C:\\ZG\\SOFURI00000001", "former");
    EXPECT_EXIT(
        {
          // The limit holds for the captured stderr too: the match is told
          // by the exit code.
          expect_fatal_containing("書き込み出来ません", kMatchedExit);
          filetest::FileSizeLimit cut(limit);
          ZenginFormatOutput(0, "T", "C:\\ZG\\", 3, 1, table.data(), 3000);
        },
        ::testing::ExitedWithCode(kMatchedExit), "")
        << limit;
    EXPECT_EQ(read("C:\\ZG\\SOFURI00000001"), "former") << limit;
    // The matching box exits through _Exit, which runs no destructors, so the temporary file must
    // already be gone when the box is shown.
    EXPECT_EQ(names_in("C:\\ZG"), std::vector<std::string>{"SOFURI00000001"}) << limit;
  }
  ZenginFormatOutput(0, "T", "C:\\ZG\\", 3, 1, table.data(), 3000);
  EXPECT_EQ(read("C:\\ZG\\SOFURI00000001").size(), (2999u + 3) * 120);
}

// A writer killed part-way (here by the file-size signal, as SIGKILL would)
// leaves its temporary file; the next writer of the same file removes it,
// unless a live writer still holds it, and leaves other files' alone.
TEST_F(ZenginTest, AKilledWritersTemporaryFileGoesWithTheNextRunOfTheSameFile) {
  auto table = large_table(3000);
  // Returns nothing because the ASSERT macros need a void function; a failure in here leaves only
  // the lambda, not the test.
  auto killed_writing = [&](uint32_t file_no) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      rlimit limit{65536, 65536};
      setrlimit(RLIMIT_FSIZE, &limit);
      // With the signal ignored, the write would return an error and the writer would take its
      // ordinary failure path; the default action kills it midway.
      signal(SIGXFSZ, SIG_DFL);
      ZenginFormatOutput(0, "T", "C:\\ZG\\", 3, file_no, table.data(), 3000);
      // Reached only if the limit did not strike; the child must not run on into the rest of the
      // test.
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  };
  // Temporary files are recognised by their leading dot.
  const auto hidden = [&] {
    std::vector<std::string> out;
    for (const std::string& n : names_in("C:\\ZG"))
      if (n[0] == '.') out.push_back(n);
    return out;
  };
  killed_writing(1);
  const std::vector<std::string> first = hidden();
  ASSERT_EQ(first.size(), 1u);
  killed_writing(2);
  std::vector<std::string> both = hidden();
  ASSERT_EQ(both.size(), 2u);
  const std::string second = both[0] == first[0] ? both[1] : both[0];

  // A writer that still holds its file: the next run leaves it be.
  int held = ::open(native("C:\\ZG\\" + first[0]).c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  // A flock lock belongs to the open file, not the process, so it also stands against a writer
  // that opens the file anew in this same process.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ZenginFormatOutput(0, "T", "C:\\ZG\\", 3, 1, table.data(), 3000);
  EXPECT_EQ(hidden(), both);
  ::close(held);

  ZenginFormatOutput(0, "T", "C:\\ZG\\", 3, 1, table.data(), 3000);
  // With the lock released by the close, the same call now removes the leftover of file 1 but not
  // that of file 2.
  EXPECT_EQ(hidden(), std::vector<std::string>{second}) << "another file's stays";
  EXPECT_EQ(read("C:\\ZG\\SOFURI00000001").size(), (2999u + 3) * 120);
  ZenginFormatOutput(0, "T", "C:\\ZG\\", 3, 2, table.data(), 3000);
  EXPECT_EQ(hidden(), std::vector<std::string>{});
}

// SetUp makes only the ZG folder, so the failure comes at opening, with a different text from that
// of a failed write.
TEST_F(ZenginTest, AFolderThatCannotTakeTheFileIsFatal) {
  auto table = sample_table();
  EXPECT_EXIT(
      {
        expect_fatal_containing("オープン出来ません");
        ZenginFormatOutput(0, "T", "C:\\NOWHERE\\", 1, 1, table.data(), 3);
      },
      ::testing::ExitedWithCode(1), "box-matched");
}

}  // namespace
