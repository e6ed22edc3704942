// r77140_tovx: the compatible part-number search end to end on a database,
// as the run command shows it. Logs in as the product's own role (the
// settings DbUser and DbPassword, the host PartsDataDbHost, the port
// DatabasePort) and never as the superuser.
//
//   r77140_tovx prepare COMPATIBLE.tsv
//       creates the product's tables and the bridge's stored function where
//       missing and loads the sample rows into f050 in place of what it
//       held, through the product's COPY path (texts stored widened and
//       scrambled)
//   r77140_tovx ask REQUEST.conf PATH
//       writes the request as an exchange file at PATH (the system's path
//       form, e.g. C:\R77140\DATA\TOVX.DAT), answers it through
//       TovxCompatible1 and prints the request and the answer table (every
//       row with its four vehicle texts and the notes of both sides)
//   r77140_tovx show PATH
//       prints an exchange file
//
// The sample files are UTF-8 (see tools/sample/); the system's texts are
// Shift-JIS, and the terminal gets UTF-8.
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "common/util/text/trim_cut.h"
#include "platform/codepage/sjis.h"
#include "platform/fs/paths.h"
#include "product/search/connection_one.h"
#include "product/search/part_number_pattern.h"
#include "product/search/search_exports.h"
#include "product/search/search_schema.h"
#include "product/search/tovx_bridge.h"
#include "product/tables/sql_buffer.h"
#include "shared/record_codes.h"

namespace {

constexpr const char* kTool = "r77140_tovx";

// Converts a whole text; empty when any character has no counterpart.
std::string convert(const std::string& text, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return text;
  std::string in = text, out(in.size() * 3 + 4, '\0');
  char* src = in.data();
  char* dst = out.data();
  size_t left = in.size(), room = out.size();
  size_t done = iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  if (done == static_cast<size_t>(-1)) return {};
  out.resize(out.size() - room);
  return out;
}
std::string to_sjis(const std::string& utf8) { return convert(utf8, "CP932", "UTF-8"); }

// For the terminal, character by character: a character the terminal's
// code has no form for (scrambled text reaches such cells) shows as "?".
std::string to_terminal(const std::string& sjis) {
  std::string out;
  for (size_t at = 0; at < sjis.size();) {
    size_t width = platform::codepage::char_length(sjis, at);
    std::string one = convert(sjis.substr(at, width), "UTF-8", "CP932");
    out += one.empty() ? "?" : one;
    at += width;
  }
  return out;
}

[[noreturn]] void die(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kTool, message.c_str());
  std::exit(1);
}

struct FreeWorkArea {
  void operator()(PCC* pcc) const { free_work_area(pcc); }
};
using WorkArea = std::unique_ptr<PCC, FreeWorkArea>;

using search::dbms1;

// A value of one statement ("SELECT ... AS v") through the dispatcher.
std::string query_value(PCC& pcc, const std::string& sql) {
  if (!tables::sql_assign(pcc.Dbms1, sql) || dbms1(pcc, rec::DB_CALL_FUNCTION) != 0)
    die(std::string("query failed: ") + pcc.MsgBuf);
  const char* eq = std::strchr(pcc.Dbms1.SqlBuffer, '=');
  return eq ? eq + 1 : "";
}

WorkArea connect() {
  WorkArea pcc(allocate_work_area());
  if (!pcc) die("no memory for a work area");
  search::prepare_connection(*pcc);
  if (pcc->Dbms1.DbUser[0] == '\0') die("no login role: set DbUser and DbPassword in the settings file");
  dbms1(*pcc, rec::A_INITIATE);
  if (dbms1(*pcc, rec::B_OPEN) != 0) die(std::string("cannot connect: ") + pcc->MsgBuf);
  return pcc;
}

std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string f; std::getline(in, f, '\t');) fields.push_back(f);
  if (!line.empty() && line.back() == '\t') fields.emplace_back();
  return fields;
}

unsigned long number(const std::string& text, unsigned long limit, int line_no) {
  char* end = nullptr;
  errno = 0;
  unsigned long n = std::strtoul(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || n > limit)
    die("line " + std::to_string(line_no) + ": not a number from 0 to " + std::to_string(limit) + ": " + text);
  return n;
}

// A sample text into a record field: Shift-JIS, and never cut.
template <size_t N>
void put_text(char (&field)[N], const std::string& utf8, int line_no) {
  std::string sjis = to_sjis(utf8);
  if (sjis.empty() && !utf8.empty()) die("line " + std::to_string(line_no) + ": not Shift-JIS text: " + utf8);
  if (sjis.size() > N - 1)
    die("line " + std::to_string(line_no) + ": \"" + utf8 + "\" is longer than " + std::to_string(N - 1) + " bytes");
  std::memset(field, 0, N);
  std::memcpy(field, sjis.data(), sjis.size());
}

std::vector<F050Record> read_sample(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) die(std::string("cannot read ") + path);
  std::vector<F050Record> rows;
  int line_no = 0;
  for (std::string line; std::getline(in, line);) {
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = split_tabs(line);
    if (f.size() != 15) die("line " + std::to_string(line_no) + ": 15 tab-separated fields expected");
    F050Record r{};
    r.f05014 = static_cast<uint8_t>(number(f[0], 9, line_no));
    r.f05001 = static_cast<uint16_t>(number(f[1], 9999, line_no));
    put_text(r.f05002, f[2], line_no);
    r.f05004 = static_cast<uint8_t>(number(f[3], 9, line_no));
    r.f05005 = static_cast<uint16_t>(number(f[4], 9999, line_no));
    put_text(r.f05006, f[5], line_no);
    r.f05008 = static_cast<uint32_t>(number(f[6], 99999999, line_no));
    put_text(r.f05009, f[7], line_no);
    put_text(r.f05010, f[8], line_no);
    for (int i = 0; i < 4; ++i) put_text(r.f05011[i], f[9 + i], line_no);
    put_text(r.f05012, f[13], line_no);
    put_text(r.f05013, f[14], line_no);
    rows.push_back(r);
  }
  return rows;
}

int prepare(const char* sample) {
  std::vector<F050Record> rows = read_sample(sample);
  WorkArea pcc = connect();
  if (!search::create_missing_tables(*pcc, 0)) die(std::string("cannot create the tables: ") + pcc->MsgBuf);
  std::printf("tables f010-f140 and function p771_pg_compatiblesearchtovx ready (role %s)\n",
              to_terminal(pcc->Dbms1.DbUser).c_str());

  // The sample replaces what an earlier run left (older samples held
  // numbers that no dealer would look up).
  std::string dropped = query_value(*pcc, "WITH d AS (DELETE FROM f050 RETURNING 1) SELECT count(*) AS v FROM d;");
  if (dropped != "0") std::printf("f050: %s rows of an earlier run replaced\n", dropped.c_str());
  F050Record& image = pcc->RecordArea1.File05.Record;
  int32_t status = dbms1(*pcc, rec::DB_COPY_IN, 5);
  for (const F050Record& r : rows) {
    if (status != 0) break;
    image = r;
    status = dbms1(*pcc, rec::DB_COPY_LINE, 5);
  }
  status |= dbms1(*pcc, rec::DB_COPY_DATA_END, 5);
  status |= dbms1(*pcc, rec::DB_COPY_FINISH, 5);
  if (status != 0) die(std::string("COPY failed: ") + pcc->MsgBuf);
  std::printf("loaded %zu compatible rows into f050 through the COPY path\n", rows.size());
  dbms1(*pcc, rec::A_TERMINATE);
  return 0;
}

std::map<std::string, std::string> read_conf(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) die(std::string("cannot read ") + path);
  std::map<std::string, std::string> values;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

// Blanks of either width pad the texts read back.
std::string trimmed(const char* text) {
  std::string s(text);
  BlankCut(0, "", s.c_str(), s.data(), 2);
  return s.c_str();
}

// A table of Shift-JIS cells printed in columns: a full-width character
// takes two bytes and two terminal columns, so byte widths line up.
class Table {
 public:
  explicit Table(std::vector<std::string> headings) { m_rows.push_back(std::move(headings)); }
  void add(std::vector<std::string> row) { m_rows.push_back(std::move(row)); }
  void print() const {
    std::vector<size_t> widths;
    for (const auto& row : m_rows)
      for (size_t c = 0; c < row.size(); ++c) {
        if (widths.size() <= c) widths.push_back(0);
        widths[c] = std::max(widths[c], row[c].size());
      }
    for (const auto& row : m_rows) {
      std::string line;
      for (size_t c = 0; c < row.size(); ++c) {
        line += row[c];
        if (c + 1 < row.size()) line.append(widths[c] - row[c].size() + 2, ' ');
      }
      std::printf("%s\n", to_terminal(line).c_str());
    }
  }

 private:
  std::vector<std::vector<std::string>> m_rows;
};

std::string kind_text(unsigned kind) {
  switch (kind) {
    case 1: return "純正";
    case 2: return "優良";
    default: return std::to_string(kind);
  }
}

std::string four_digits(unsigned n) {
  char text[16];
  std::snprintf(text, sizeof text, "%04u", n);
  return text;
}

// One compatible number as the answer names it.
struct PartKey {
  unsigned kind, code;
  std::string number;
  bool operator<(const PartKey& o) const { return std::tie(kind, code, number) < std::tie(o.kind, o.code, o.number); }
};

// The notes of both sides of every compatible row of the request: the
// requested side's and the found side's, by the found number (the first
// finding wins, side A searched first, as the answer is built).
struct Notes {
  std::string requested, found;
};

std::map<PartKey, Notes> notes_of(const TovxRecord& r) {
  std::map<PartKey, Notes> notes;
  WorkArea pcc = connect();
  const std::string pattern = search::prefix_pattern(r.RequestNumber, sizeof r.RequestNumber);
  char sql[512];
  std::snprintf(sql, sizeof sql,
                "SELECT * FROM f050 WHERE Tempry = '0' AND ((F05002 LIKE '%s' AND F05014 = '%u' AND F05001 = '%u') "
                "OR (F05006 LIKE '%s' AND F05004 = '%u' AND F05005 = '%u'))",
                pattern.c_str(), r.RequestKind, r.RequestCode, pattern.c_str(), r.RequestKind, r.RequestCode);
  // The kept result in the order of the serial number (key 1).
  if (!tables::sql_assign(pcc->Dbms1, sql) || dbms1(*pcc, rec::DB_KEEP_SELECT, 5, 1, 1) != 0) {
    dbms1(*pcc, rec::A_TERMINATE);
    return notes;
  }
  const std::string wanted = trimmed(r.RequestNumber);
  const F050Record& row = pcc->RecordArea1.File05.Record;
  const uint32_t rows = pcc->Dbms1.RowCount[5];
  for (int pass = 1; pass <= 2; ++pass)
    for (uint32_t i = 0; i < rows; ++i) {
      if (dbms1(*pcc, rec::DB_KEPT_ROW, 5, 1, static_cast<int32_t>(i)) != 0) break;
      bool side_a = row.f05014 == r.RequestKind && row.f05001 == r.RequestCode &&
                    trimmed(row.f05002).compare(0, wanted.size(), wanted) == 0;
      bool side_b = row.f05004 == r.RequestKind && row.f05005 == r.RequestCode &&
                    trimmed(row.f05006).compare(0, wanted.size(), wanted) == 0;
      if (pass == 1 && side_a)
        notes.emplace(PartKey{row.f05004, row.f05005, trimmed(row.f05006)}, Notes{trimmed(row.f05012), trimmed(row.f05013)});
      if (pass == 2 && side_b)
        notes.emplace(PartKey{row.f05014, row.f05001, trimmed(row.f05002)}, Notes{trimmed(row.f05013), trimmed(row.f05012)});
    }
  dbms1(*pcc, rec::DB_RELEASE_RESULT, 5);
  dbms1(*pcc, rec::A_TERMINATE);
  return notes;
}

void print_request(const TovxRecord& r, const char* path) {
  char line[512];
  std::snprintf(line, sizeof line, "依頼  %s  ヘッダ %03u「%s」  依頼番号 %06lu  %s  メーカー %04u  品番 %s", path,
                r.HeaderNo, trimmed(r.HeaderText).c_str(), static_cast<unsigned long>(r.RequestId),
                kind_text(r.RequestKind).c_str(), r.RequestCode, trimmed(r.RequestNumber).c_str());
  std::printf("%s\n", to_terminal(line).c_str());
}

// The answer as a dealer reads it: every row with the four vehicle texts
// and the notes of both sides (the file carries the requested side's; the
// found side's is read from the compatible table when it can be reached).
void print_answer(const TovxRecord& r, const std::map<PartKey, Notes>* notes) {
  char line[256];
  std::snprintf(line, sizeof line, "回答  %u件%s", r.HeaderF08007,
                r.HeaderF08006 ? "（ファイルに入りきらない互換品番があります）" : "（全件）");
  std::printf("%s\n\n", to_terminal(line).c_str());
  Table table({"行", "区分", "メーカー", "互換品番", "参考値", "品名", "位置", "適用車種1", "適用車種2", "適用車種3",
               "適用車種4", "注記（依頼品番）", "注記（互換品番）"});
  for (unsigned i = 0; i < r.HeaderF08007 && i < kTovxRows; ++i) {
    const TovxRow& row = r.Row[i];
    std::string number = trimmed(row.RowNumber);
    std::string found_note;
    if (notes) {
      auto it = notes->find(PartKey{row.RowKind, row.RowCode, number});
      if (it != notes->end()) found_note = it->second.found;
    }
    table.add({std::to_string(i + 1), kind_text(row.RowKind), four_digits(row.RowCode), number,
               std::to_string(row.RowF08011), trimmed(row.RowF08012), trimmed(row.RowF08013),
               trimmed(row.RowF08014[0]), trimmed(row.RowF08014[1]), trimmed(row.RowF08014[2]),
               trimmed(row.RowF08014[3]), trimmed(row.RowF08015), found_note});
  }
  table.print();
}

int show(const char* path) {
  auto record = std::make_unique<TovxRecord>();
  if (uint8_t result = ComRecToComMem(0, path, record.get()); result != 0)
    die(std::string("cannot read ") + path + " (result " + std::to_string(result) + ")");
  print_request(*record, path);
  print_answer(*record, nullptr);
  return 0;
}

int ask(const char* conf, const char* path) {
  std::map<std::string, std::string> v = read_conf(conf);
  auto request = std::make_unique<TovxRecord>();
  std::memset(request->Row, 0, sizeof request->Row);
  request->HeaderNo = static_cast<uint16_t>(number(v["HeaderNo"], 999, 0));
  put_text(request->HeaderText, v["HeaderText"], 0);
  request->RequestId = static_cast<uint32_t>(number(v["RequestId"], 999999, 0));
  request->RequestKind = static_cast<uint8_t>(number(v["RequestKind"], 9, 0));
  request->RequestCode = static_cast<uint16_t>(number(v["RequestCode"], 9999, 0));
  put_text(request->RequestNumber, v["RequestNumber"], 0);

  auto native = platform::fs::to_native(path);
  if (!native) die(std::string("no drive for ") + path + " (settings DriveRoot and Drives)");
  std::filesystem::create_directories(native->parent_path());
  if (uint8_t result = ComMemToComRec(0, path, request.get()); result != 0)
    die(std::string("cannot write the request file ") + path + " (result " + std::to_string(result) + ")");
  print_request(*request, path);

  uint8_t result = TovxCompatible1(path);
  static const char* const kResults[] = {"answered",
                                         "the request file cannot be read",
                                         "the answer cannot be written",
                                         "the database could not answer",
                                         "the database cannot be reached",
                                         "the answer stopped short and the request could not be put back"};
  std::printf("TovxCompatible1: %u (%s)\n", result, result < std::size(kResults) ? kResults[result] : "?");
  if (result != 0) return 1;
  auto answer = std::make_unique<TovxRecord>();
  if (ComRecToComMem(0, path, answer.get()) != 0) die("cannot read the answer back");
  std::map<PartKey, Notes> notes = notes_of(*answer);
  print_answer(*answer, &notes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "prepare") == 0) return prepare(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "ask") == 0) return ask(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "show") == 0) return show(argv[2]);
  std::fprintf(stderr, "usage: %s prepare COMPATIBLE.tsv | ask REQUEST.conf PATH | show PATH\n", kTool);
  return 2;
}
