// r77140_tovx: the compatible part-number search end to end on a database,
// as the run command shows it. Logs in as the product's own role (the
// settings DbUser and DbPassword, the host PartsDataDbHost, the port
// DatabasePort) and never as the superuser.
//
//   r77140_tovx prepare COMPATIBLE.tsv
//       creates the product's tables and the bridge's stored function where
//       missing and, when f050 is empty, loads the sample rows through the
//       product's COPY path (texts stored widened and scrambled)
//   r77140_tovx ask REQUEST.conf PATH
//       writes the request as an exchange file at PATH (the system's path
//       form, e.g. C:\R77140\DATA\TOVX.DAT), answers it through
//       TovxCompatible1 and prints the request and the answer rows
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
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/util/text/trim_cut.h"
#include "platform/codepage/sjis.h"
#include "platform/fs/paths.h"
#include "product/search/connection_one.h"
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
  if (!tables::sql_assign(pcc.Dbms1, sql) || dbms1(pcc, search::kRunStatement) != 0)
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

  std::string count = query_value(*pcc, "SELECT count(*) AS v FROM f050;");
  if (count != "0") {
    std::printf("f050 holds %s rows already: reusing them\n", count.c_str());
  } else {
    F050Record& image = pcc->RecordArea1.File05.Record;
    int32_t status = dbms1(*pcc, search::kCopyIn, 5);
    for (const F050Record& r : rows) {
      if (status != 0) break;
      image = r;
      status = dbms1(*pcc, search::kCopyLine, 5);
    }
    status |= dbms1(*pcc, search::kCopyEnd, 5);
    status |= dbms1(*pcc, search::kCopyDone, 5);
    if (status != 0) die(std::string("COPY failed: ") + pcc->MsgBuf);
    std::printf("loaded %zu compatible rows into f050 through the COPY path\n", rows.size());
  }
  // What the table keeps: the text widened, padded and scrambled.
  std::string stored = query_value(*pcc, "SELECT rtrim(f05002) AS v FROM f050 ORDER BY f05000 LIMIT 1;");
  std::printf("as stored, the first part number reads \"%s\"\n", to_terminal(stored).c_str());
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

// Pads a Shift-JIS text to `width` bytes: a full-width character takes two
// bytes and two terminal columns, so the columns line up.
std::string cell(const std::string& sjis, size_t width) {
  std::string s = sjis.substr(0, sjis.find_last_not_of(' ') + 1);
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// Blanks of either width pad the texts read back.
std::string trimmed(const char* text) {
  std::string s(text);
  BlankCut(0, "", s.c_str(), s.data(), 2);
  return s.c_str();
}

void print_file(const TovxRecord& r, const char* path, bool header, bool answered) {
  char line[512];
  std::snprintf(line, sizeof line, "request  %s  header %03u \"%s\"  id %06lu  kind %u  maker %04u  part number %s",
                path, r.HeaderNo, trimmed(r.HeaderText).c_str(), static_cast<unsigned long>(r.RequestId), r.RequestKind,
                r.RequestCode, trimmed(r.RequestNumber).c_str());
  if (header) std::printf("%s\n", to_terminal(line).c_str());
  if (!answered) return;
  std::printf("answer   %u rows%s (F08006 %02u, F08007 %04u)\n", r.HeaderF08007,
              r.HeaderF08006 ? ", more were found than the file holds" : ", complete", r.HeaderF08006, r.HeaderF08007);
  std::printf("\n%s\n",
              to_terminal(cell("row", 4) + cell("kind", 5) + cell("maker", 6) + cell("part number", 27) +
                          cell("F08011", 9) + cell("item", 20) + cell("position", 11) + cell("vehicles", 31) + "note")
                  .c_str());
  for (unsigned i = 0; i < r.HeaderF08007 && i < kTovxRows; ++i) {
    const TovxRow& row = r.Row[i];
    char head[64];
    std::snprintf(head, sizeof head, "%3u %4u  %04u  ", i, row.RowKind, row.RowCode);
    std::string text = head + cell(trimmed(row.RowNumber), 27) + cell(std::to_string(row.RowF08011), 9) +
                       cell(trimmed(row.RowF08012), 20) + cell(trimmed(row.RowF08013), 11) +
                       cell(trimmed(row.RowF08014[0]), 31) + trimmed(row.RowF08015);
    std::printf("%s\n", to_terminal(text).c_str());
  }
}

int show(const char* path) {
  auto record = std::make_unique<TovxRecord>();
  if (uint8_t result = ComRecToComMem(0, path, record.get()); result != 0)
    die(std::string("cannot read ") + path + " (result " + std::to_string(result) + ")");
  print_file(*record, path, true, true);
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
  print_file(*request, path, true, false);

  uint8_t result = TovxCompatible1(path);
  static const char* const kResults[] = {"answered", "the request file cannot be read", "the answer cannot be written",
                                         "the database could not answer", "the database cannot be reached"};
  std::printf("TovxCompatible1: %u (%s)\n", result, result < 5 ? kResults[result] : "?");
  if (result != 0) return 1;
  auto answer = std::make_unique<TovxRecord>();
  if (ComRecToComMem(0, path, answer.get()) != 0) die("cannot read the answer back");
  print_file(*answer, path, false, true);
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
