// ZenginFormatInput: the bank's result file back into the transfer table.
#include <cstring>
#include <limits>
#include <vector>

#include "common/comm/zengin_exports.h"
#include "common/comm/zengin_fields.h"
#include "common/util/file/file_handle.h"
#include "common/util/file/file_messages.h"
#include "platform/codepage/sjis.h"

namespace yorb::comm {

namespace {

constexpr size_t kReadBlock = 64 * 1024;

// Hands out the file's 120-byte records one by one; a CR LF after a record
// is passed over, so files with and without line ends read alike.
class RecordReader {
 public:
  enum class Next { Record, End, Broken, Failed };

  explicit RecordReader(HFILE file) : m_file(file) {}

  Next next(const char** record) {
    if (!fill(kZenginRecordSize + 2)) return Next::Failed;
    size_t left = m_buffer.size() - m_at;
    if (left == 0 || only_line_ends(m_at)) return Next::End;
    if (left < kZenginRecordSize) return Next::Broken;
    *record = m_buffer.data() + m_at;
    m_at += kZenginRecordSize;
    if (m_at < m_buffer.size() && m_buffer[m_at] == '\r') ++m_at;
    if (m_at < m_buffer.size() && m_buffer[m_at] == '\n') ++m_at;
    return Next::Record;
  }

 private:
  // Keeps at least `want` bytes ahead unless the file ends first.
  bool fill(size_t want) {
    if (m_buffer.size() - m_at >= want || m_eof) return true;
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_at));
    m_at = 0;
    size_t have = m_buffer.size();
    m_buffer.resize(have + kReadBlock);
    int64_t got = file::read_here(m_file, m_buffer.data() + have, kReadBlock);
    if (got < 0) return false;
    m_buffer.resize(have + static_cast<size_t>(got));
    if (static_cast<size_t>(got) < kReadBlock) m_eof = true;
    return true;
  }
  // What is left is only line ends and an end-of-file mark.
  bool only_line_ends(size_t from) const {
    for (size_t i = from; i < m_buffer.size(); ++i) {
      char c = m_buffer[i];
      if (c != '\r' && c != '\n' && c != '\x1a') return false;
    }
    return m_eof;
  }

  HFILE m_file;
  std::vector<char> m_buffer;
  size_t m_at = 0;
  bool m_eof = false;
};

// What a field of a record may hold.
enum class Form : uint8_t {
  kDigits,          // decimal digits only
  kDigitsOrBlanks,  // digits, or blanks where the value is not given
  kText,            // printable Shift-JIS: no control byte, no split character
};

struct FieldForm {
  size_t first;  // position, counted from 1
  size_t width;
  Form form;
};

// The fields after the record type, covering the rest of the record.
constexpr FieldForm kHeaderForms[] = {
    {2, 2, Form::kDigits},   {4, 1, Form::kDigits},  {5, 10, Form::kDigits},  {15, 40, Form::kText},
    {55, 4, Form::kDigits},  {59, 4, Form::kDigits}, {63, 15, Form::kText},   {78, 3, Form::kDigits},
    {81, 15, Form::kText},   {96, 1, Form::kDigits}, {97, 7, Form::kDigits},  {104, 17, Form::kText},
};
// The result code (112) is blank in a request file read back.
constexpr FieldForm kDataForms[] = {
    {2, 4, Form::kDigits},          {6, 15, Form::kText},   {21, 3, Form::kDigits},
    {24, 15, Form::kText},          {39, 4, Form::kDigitsOrBlanks}, {43, 1, Form::kDigits},
    {44, 7, Form::kDigits},         {51, 30, Form::kText},  {81, 10, Form::kDigits},
    {91, 1, Form::kDigits},         {92, 6, Form::kDigits}, {98, 14, Form::kText},
    {112, 1, Form::kDigitsOrBlanks}, {113, 8, Form::kText},
};

bool all_of(std::string_view field, char low, char high) {
  for (char c : field)
    if (c < low || c > high) return false;
  return true;
}

bool printable_text(std::string_view field) {
  for (size_t at = 0; at < field.size(); ++at) {
    const auto c = static_cast<unsigned char>(field[at]);
    if (platform::codepage::is_lead_byte(c)) {
      if (at + 1 >= field.size()) return false;
      const auto trail = static_cast<unsigned char>(field[++at]);
      if (trail < 0x40 || trail > 0xFC || trail == 0x7F) return false;
    } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA1) || c > 0xDF) {
      return false;
    }
  }
  return true;
}

// Whether every field of the record has its form.
template <size_t N>
bool well_formed(const char* record, const FieldForm (&forms)[N]) {
  for (const FieldForm& f : forms) {
    const std::string_view field = field_at(record, f.first, f.width);
    bool ok = false;
    switch (f.form) {
      case Form::kDigits:
        ok = all_of(field, '0', '9');
        break;
      case Form::kDigitsOrBlanks:
        ok = all_of(field, '0', '9') || all_of(field, ' ', ' ');
        break;
      case Form::kText:
        ok = printable_text(field);
        break;
    }
    if (!ok) return false;
  }
  return true;
}

struct Header {
  double requester_code = 0;
  char requester_name[41] = {};
  uint32_t transfer_date = 0;
};

Header read_header(const char* record, uint32_t file_no) {
  Header h;
  h.requester_code = number_at(record, 5, 10);
  copy_text_at(record, 15, 40, h.requester_name);
  // The file number carries the year in its YYYY part.
  h.transfer_date = unsigned_at(record, 55, 4, 9999) + file_no / 10000 * 10000;
  return h;
}

void fill_row(ZenginTransferRow& row, const Header& h, const char* record) {
  row.TransferDate = h.transfer_date;
  row.CustomerCode = unsigned_at(record, 92, 6, 999999);
  row.RequesterCode = h.requester_code;
  std::memcpy(row.RequesterName, h.requester_name, sizeof row.RequesterName);
  row.PayeeBank = static_cast<uint16_t>(unsigned_at(record, 2, 4, 9999));
  copy_text_at(record, 6, 15, row.PayeeBankName);
  row.PayeeBranch = static_cast<uint16_t>(unsigned_at(record, 21, 3, 999));
  copy_text_at(record, 24, 15, row.PayeeBranchName);
  row.PayeeDepositKind = static_cast<uint8_t>(unsigned_at(record, 43, 1, 9));
  row.PayeeAccount = unsigned_at(record, 44, 7, 9999999);
  copy_text_at(record, 51, 30, row.PayeeName);
  row.Amount = number_at(record, 81, 10);
  row.NewCode = static_cast<uint8_t>(unsigned_at(record, 91, 1, 9));
  row.ResultCode = static_cast<uint8_t>(unsigned_at(record, 112, 1, 9));
  row.SecondAmount = row.Amount;
  std::memset(row.Note, ' ', 36);
  row.Note[36] = '\0';
}

}  // namespace

void zengin_format_input(HWND owner, const char* caption, std::string_view folder, unsigned kind_no,
                         uint32_t file_no, ZenginTransferRow* table, uint16_t* rows) {
  const ZenginKind* kind = zengin_kind(kind_no);
  if (!kind) zengin_fatal(owner, caption, kZenginBadKind, kind_no);
  std::string name = zengin_result_name(folder, *kind, file_no);
  if (!file::path_exists(name)) file::fatal_path(owner, caption, kZenginResultMissing, name);
  // Only a regular file: a FIFO in its place would block for ever.
  HFILE in = file::open_regular_for_read(name);
  if (in == HFILE_ERROR) file::fatal_path(owner, caption, file::kCannotOpen, name);

  const unsigned room = *rows != 0 ? *rows : std::numeric_limits<uint16_t>::max();
  *rows = 0;
  RecordReader reader(in);
  const char* record = nullptr;
  auto read_failed = [&] {
    file::close_file(in);
    file::fatal_path(owner, caption, kZenginCannotRead, name);
  };
  RecordReader::Next got = reader.next(&record);
  if (got == RecordReader::Next::Broken || got == RecordReader::Next::Failed) read_failed();
  if (got == RecordReader::Next::Record && (record[0] != kZenginHeaderType || !well_formed(record, kHeaderForms))) {
    file::close_file(in);
    file::fatal_path(owner, caption, kZenginNoHeader, name);
  }
  if (got == RecordReader::Next::Record) {
    const Header header = read_header(record, file_no);
    unsigned count = 0;
    for (;;) {
      got = reader.next(&record);
      if (got == RecordReader::Next::End) break;
      if (got != RecordReader::Next::Record) read_failed();
      if (record[0] == '8' || record[0] == '9') break;
      // Every record up to the trailer is a data record with every field in
      // its form: anything else (a damaged or foreign file) stops the read
      // where it stands, rather than reading noise as transfers.
      if (record[0] != kZenginDataType || !well_formed(record, kDataForms)) {
        file::close_file(in);
        zengin_fatal(owner, caption, kZenginBadRecord, name.c_str(), count + 2);
      }
      if (count == room) {
        file::close_file(in);
        zengin_fatal(owner, caption, kZenginTableFull, name.c_str(), room);
      }
      ++count;
      fill_row(table[count], header, record);
      *rows = static_cast<uint16_t>(count);
    }
  }
  if (!file::close_file(in)) zengin_fatal(owner, caption, "%s", kZenginCannotCloseHdr);
}

}  // namespace yorb::comm

YORB_EXPORT void ZenginFormatInput(HWND owner, const char* caption, const char* folder, uint8_t kind,
                                   uint32_t file_no, ZenginTransferRow* table, uint16_t* rows) {
  if (!table || !rows) return;
  yorb::file::guarded(0, [&] {
    yorb::comm::zengin_format_input(owner, caption, yorb::file::text_or_empty(folder), kind, file_no, table, rows);
    return 0;
  });
}
