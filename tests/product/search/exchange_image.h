// Exchange-file images written out field by field from the file's layout,
// for byte comparisons: a 58-byte header and 500 rows of 296 bytes.
#pragma once
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace searchtest {

// Counts bytes, not characters: longer text is cut at `width`, even inside a double-byte
// character, and shorter text is filled with blanks.
inline std::string pad(const std::string& text, size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

// `width` is only a minimum: 42 in 4 gives "0042", but 12345 in 4 stays five digits and would
// shift every field behind it.
inline std::string num(unsigned long value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lu", width, value);
  return buf;
}

struct HeaderImage {
  unsigned header_no = 0;
  std::string header_text;
  unsigned long request_id = 0;
  unsigned kind = 0;
  unsigned code = 0;
  std::string number;
  unsigned answer = 0;  // F08006
  unsigned listed = 0;  // F08007
};

// The widths add up to 58, which puts the code at offset 22, `answer` at 52 and `listed` at 54.
inline std::string header_image(const HeaderImage& h) {
  return num(h.header_no, 3) + pad(h.header_text, 12) + num(h.request_id, 6) + num(h.kind, 1) + num(h.code, 4) +
         pad(h.number, 26) + num(h.answer, 2) + num(h.listed, 4);
}

struct RowImage {
  unsigned kind = 0;
  unsigned code = 0;
  std::string number;
  unsigned long f08011 = 0;
  std::string f08012, f08013, f08014[4], f08015;
};

// 1+4+26+8+19+10+4*50+28 = 296 bytes; `f08011` starts at 31, so in row r it sits at 58 + 296 * r +
// 31 of the file.
inline std::string row_image(const RowImage& r) {
  std::string out =
      num(r.kind, 1) + num(r.code, 4) + pad(r.number, 26) + num(r.f08011, 8) + pad(r.f08012, 19) + pad(r.f08013, 10);
  for (const auto& t : r.f08014) out += pad(t, 50);
  return out + pad(r.f08015, 28);
}

// Row r of the sample request: every field different from its neighbours.
inline RowImage sample_row(unsigned r) {
  std::string tag = "r" + std::to_string(r);
  // The remainder keeps the kind to its one digit: row 256 gets 6.
  return {r % 10,
          r,
          "R" + std::to_string(r),
          r == 499 ? 49999999ul : r * 100ul,
          tag + " 12",
          tag + "13",
          {tag + " t0", tag + " t1", tag + " t2", tag + " t3"},
          tag + " 15"};
}

inline HeaderImage sample_header() { return {7, "HDR 012 TEXT", 123456, 3, 42, "AB-1'\\%_", 0, 0}; }

// 58 + 500 * 296 = 148058 bytes, with nothing between or after the rows.
inline std::string sample_request_image() {
  std::string image = header_image(sample_header());
  for (unsigned r = 0; r < 500; ++r) image += row_image(sample_row(r));
  return image;
}

// Truncating an existing file keeps its owner and mode.
inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A file that cannot be opened reads as "", just like an empty one.
inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace searchtest
