// A drive table and sample transfer tables for the bank-transfer tests.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/comm/zengin_record.h"
#include "tests/common/util/file/file_fixture.h"

namespace zengintest {

inline std::string pad(std::string_view text, size_t width) {
  std::string out(text);
  out.resize(std::max(width, out.size()), ' ');
  return out;
}

// The text into the slot, NUL-terminated when there is room.
template <size_t N>
void set_text(char (&slot)[N], std::string_view text) {
  std::memset(slot, 0, N);
  std::memcpy(slot, text.data(), std::min(N, text.size()));
}

inline ZenginTransferRow payee(uint16_t bank, const char* bank_name, uint16_t branch, const char* branch_name,
                               uint8_t deposit, uint32_t account, const char* name, double amount,
                               uint32_t customer) {
  ZenginTransferRow r{};
  std::memcpy(r.Marker, "小計", 5);
  r.PayeeBank = bank;
  set_text(r.PayeeBankName, pad(bank_name, 15));
  r.PayeeBranch = branch;
  set_text(r.PayeeBranchName, pad(branch_name, 15));
  r.PayeeDepositKind = deposit;
  r.PayeeAccount = account;
  set_text(r.PayeeName, pad(name, 30));
  r.Amount = amount;
  r.CustomerCode = customer;
  return r;
}

// Row 0 unused, row 1 the requester (not itself transferred), rows 2 and 3
// two transfers of 12,345 and 100 yen.
inline std::vector<ZenginTransferRow> sample_table() {
  std::vector<ZenginTransferRow> t(4);
  ZenginTransferRow& req = t[1];
  req.TransferDate = 20240315;
  req.RequesterCode = 1234567890;
  set_text(req.RequesterName, pad("ﾔﾏﾀﾞｼﾖｳｶｲ", 40));
  req.RequesterBank = 1;
  set_text(req.RequesterBankName, pad("ﾐｽﾞﾎ", 15));
  req.RequesterBranch = 123;
  set_text(req.RequesterBranchName, pad("ﾎﾝﾃﾝ", 15));
  req.RequesterDepositKind = 1;
  req.RequesterAccount = 7654321;
  t[2] = payee(5, "ﾐﾂﾋﾞｼ", 45, "ｼﾌﾞﾔ", 2, 42, "ｽｽﾞｷ ﾀﾛｳ", 12345, 777);
  t[3] = payee(9900, "ｺﾞｳｷﾞﾝ", 999, "ｴｷﾏｴ", 1, 9999999, "ｻﾄｳ ﾊﾅｺ", 100, 999999);
  return t;
}

// The sample's requester and `rows` transfers of varying payees.
inline std::vector<ZenginTransferRow> large_table(size_t rows) {
  std::vector<ZenginTransferRow> t = sample_table();
  t.resize(rows + 1);
  for (size_t i = 2; i <= rows; ++i) {
    t[i] = payee(static_cast<uint16_t>(i % 10000), "ﾃｽﾄｷﾞﾝｺｳ", static_cast<uint16_t>(i % 1000), "ｼﾃﾝ",
                 static_cast<uint8_t>(i % 3), static_cast<uint32_t>(i * 7 % 10000000), "ｳｹﾄﾘﾆﾝ",
                 static_cast<double>(i * 11 % 1000000 + 1), static_cast<uint32_t>(i % 1000000));
  }
  return t;
}

inline constexpr int kMatchedExit = 42;

// For death tests: Cancel to every box, "box-matched" on stderr when a box
// text contains `part` (or, with `exit_code`, that exit at once).
class FatalContaining : public platform::win::AnswerSource {
 public:
  FatalContaining(std::string part, int exit_code) : m_part(std::move(part)), m_exit(exit_code) {}
  int answer(const platform::win::MessageBoxRequest& box) override {
    if (box.text.find(m_part) != std::string::npos) {
      if (m_exit) std::_Exit(m_exit);
      std::fputs("box-matched\n", stderr);
    }
    return platform::win::IDCANCEL;
  }

 private:
  std::string m_part;
  int m_exit;
};

inline void expect_fatal_containing(const std::string& part, int exit_code = 0) {
  platform::win::set_answer_source(std::make_shared<FatalContaining>(part, exit_code));
}

class ZenginTest : public filetest::DriveTest {
 protected:
  void SetUp() override { make_folder("C:\\ZG\\"); }
  void remove(const std::string& win_path) { std::filesystem::remove(native(win_path)); }
};

}  // namespace zengintest
