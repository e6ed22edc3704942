// ZenginFormatOutput: the request file of one transfer kind.
#include <cstring>
#include <vector>

#include "common/comm/zengin_exports.h"
#include "common/comm/zengin_fields.h"
#include "common/util/file/file_messages.h"
#include "common/util/file/pending_file.h"

namespace yorb::comm {

namespace {

// Records gather in one buffer and reach the file in large writes.
constexpr size_t kFlushAt = 64 * 1024;

// Gathers fixed-size records in memory and writes them to a pending file. Call open first, then
// fill each record from next_record, and end with finish, which commits. The refuse functions and
// fail discard the pending file before the fatal message, because that call does not return and a
// partly written request must not be committed.
class RequestWriter {
 public:
  RequestWriter(HWND owner, const char* caption, std::string name)
      : m_owner(owner), m_caption(caption), m_name(std::move(name)), m_file(m_name) {
    // flush_if_full keeps the buffer below kFlushAt between data rows, so one more record fits
    // without a reallocation.
    m_buffer.reserve(kFlushAt + kZenginRecordSize);
  }

  void open() {
    if (!m_file.open()) file::fatal_path(m_owner, m_caption, file::kCannotOpen, m_name);
  }

  // A new record at the end of the buffer, to be filled whole.
  char* next_record() {
    size_t at = m_buffer.size();
    m_buffer.resize(at + kZenginRecordSize);
    // The pointer holds only until the next call, since a later resize may move the buffer. Fill
    // one record completely before asking for another.
    return m_buffer.data() + at;
  }

  void flush_if_full() {
    if (m_buffer.size() >= kFlushAt) flush();
  }

  void finish() {
    flush();
    // Written data can still fail at close, so the commit waits until both the last flush and the
    // close have succeeded.
    if (!m_file.close()) fail(kZenginCannotCloseHdr);
    if (!m_file.commit()) file::fatal_path(m_owner, m_caption, file::kCannotDelete, m_name);
  }

  [[noreturn]] void refuse_field(unsigned row, const char* field) {
    m_file.discard();
    zengin_fatal(m_owner, m_caption, kZenginFieldOverflow, m_name.c_str(), row, field);
  }
  [[noreturn]] void refuse_sum() {
    m_file.discard();
    zengin_fatal(m_owner, m_caption, kZenginSumOverflow, m_name.c_str());
  }
  [[noreturn]] void refuse_negative(unsigned row) {
    m_file.discard();
    zengin_fatal(m_owner, m_caption, kZenginNegativeAmount, m_name.c_str(), row);
  }

 private:
  void flush() {
    if (m_buffer.empty()) return;
    if (file::write_here(m_file.handle(), m_buffer.data(), m_buffer.size()) !=
        static_cast<int64_t>(m_buffer.size())) {
      m_file.discard();
      file::fatal_path(m_owner, m_caption, file::kCannotWrite, m_name);
    }
    m_buffer.clear();
  }
  [[noreturn]] void fail(const char* text) {
    m_file.discard();
    zengin_fatal(m_owner, m_caption, "%s", text);
  }

  HWND m_owner;
  const char* m_caption;
  // Must stay declared before m_file, which is constructed from it; members are initialized in
  // declaration order.
  std::string m_name;
  file::PendingFile m_file;
  std::vector<char> m_buffer;
};

void write_header(RequestWriter& out, const ZenginKind& kind, const ZenginTransferRow& row) {
  RecordWriter r(out.next_record());
  r.literal("1");
  r.digits(kind.code, 2);
  r.literal("0");
  // The header is built from table row 1, so its refusals name row 1.
  if (!r.whole(row.RequesterCode, 10)) out.refuse_field(1, "依頼人コード");
  r.text(row.RequesterName, sizeof row.RequesterName, 40);
  // Keeps month and day: 20240315 % 10000 is 315, for the four places 0315. The remainder is at
  // most 9999, so the width needs no check.
  r.digits(row.TransferDate % 10000, 4);
  if (!r.digits(row.RequesterBank, 4)) out.refuse_field(1, "依頼人銀行コード");
  r.text(row.RequesterBankName, sizeof row.RequesterBankName, 15);
  if (!r.digits(row.RequesterBranch, 3)) out.refuse_field(1, "依頼人支店コード");
  r.text(row.RequesterBranchName, sizeof row.RequesterBranchName, 15);
  if (!r.digits(row.RequesterDepositKind, 1)) out.refuse_field(1, "依頼人預金種目");
  if (!r.digits(row.RequesterAccount, 7)) out.refuse_field(1, "依頼人口座番号");
  r.blanks(17);
}

void write_data(RequestWriter& out, unsigned number, const ZenginTransferRow& row) {
  RecordWriter r(out.next_record());
  r.literal("2");
  if (!r.digits(row.PayeeBank, 4)) out.refuse_field(number, "銀行コード");
  r.text(row.PayeeBankName, sizeof row.PayeeBankName, 15);
  if (!r.digits(row.PayeeBranch, 3)) out.refuse_field(number, "支店コード");
  r.text(row.PayeeBranchName, sizeof row.PayeeBranchName, 15);
  r.blanks(4);
  if (!r.digits(row.PayeeDepositKind, 1)) out.refuse_field(number, "預金種目");
  if (!r.digits(row.PayeeAccount, 7)) out.refuse_field(number, "口座番号");
  r.text(row.PayeeName, sizeof row.PayeeName, 30);
  if (!r.whole(row.Amount, 10)) out.refuse_field(number, "金額");
  r.literal("1");
  if (!r.digits(row.CustomerCode, 6)) out.refuse_field(number, "顧客コード");
  r.blanks(14 + 1 + 8);
}

void write_trailer(RequestWriter& out, unsigned count, double sum) {
  RecordWriter r(out.next_record());
  r.literal("8");
  r.digits(count, 6);  // a u16 row count always fits
  // Amounts that fit their own 10 places can still overflow the total: 100 rows of 9,999,999,999
  // give 999,999,999,900, which fits 12 places, and one more row makes 13 digits.
  if (!r.whole(sum, 12)) out.refuse_sum();
  r.digits(0, 6);
  r.digits(0, 12);
  r.digits(0, 6);
  r.digits(0, 12);
  r.blanks(65);
}

void write_end(RequestWriter& out) {
  RecordWriter r(out.next_record());
  r.literal("9");
  r.blanks(119);
}

bool transferred(const ZenginTransferRow& row) {
  static const char kMarked[] = "小計";
  static_assert(sizeof kMarked <= sizeof row.Marker);
  // The compare includes the terminating null, so a longer marker does not match. The assertion
  // above needs the literal to fit the 5 bytes of Marker: two double-byte characters and the null
  // do, a UTF-8 literal of 6 bytes and a null would not compile.
  return row.Amount != 0 && std::memcmp(row.Marker, kMarked, sizeof kMarked) == 0;
}

}  // namespace

void zengin_format_output(HWND owner, const char* caption, std::string_view folder, unsigned kind_no,
                          uint32_t file_no, const ZenginTransferRow* table, uint16_t rows) {
  const ZenginKind* kind = zengin_kind(kind_no);
  if (!kind) zengin_fatal(owner, caption, kZenginBadKind, kind_no);
  RequestWriter out(owner, caption, zengin_request_name(folder, *kind, file_no));
  out.open();
  // Without rows nothing is buffered, and finish commits an empty file with no header, trailer or
  // end record.
  if (rows != 0) {
    write_header(out, *kind, table[1]);
    unsigned count = 0;
    double sum = 0;
    // The index is wider than rows on purpose: with 65535 rows a 16-bit index would wrap to 0 and
    // the loop would not end.
    for (unsigned i = 1; i <= rows; ++i) {
      const ZenginTransferRow& row = table[i];
      if (!transferred(row)) continue;
      // Tested after the marker, so a negative amount in an unmarked row is skipped and does not
      // refuse the file.
      if (row.Amount < 0) out.refuse_negative(i);
      write_data(out, i, row);
      ++count;
      sum += row.Amount;
      out.flush_if_full();
    }
    write_trailer(out, count, sum);
    write_end(out);
  }
  out.finish();
}

}  // namespace yorb::comm

YORB_EXPORT void ZenginFormatOutput(HWND owner, const char* caption, const char* folder, uint8_t kind,
                                    uint32_t file_no, const ZenginTransferRow* table, uint16_t rows) {
  yorb::file::guarded(0, [&] {
    // A null table counts as zero rows, so table[1] is not read.
    yorb::comm::zengin_format_output(owner, caption, yorb::file::text_or_empty(folder), kind, file_no, table,
                                     table ? rows : 0);
    return 0;
  });
}
