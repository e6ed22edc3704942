// The click pointer from the help program's cursor resources.
#include "controls/click_cursor.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

void put16(std::string& b, size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }
void put32(std::string& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

// A 32-bit program image with one resource section holding a cursor
// group of the given id.
std::string program_with_cursor_group(uint32_t id) {
  std::string b(0x400 + 64, '\0');
  b[0] = 'M';
  b[1] = 'Z';
  put32(b, 60, 64);
  std::memcpy(&b[64], "PE\0\0", 4);
  size_t coff = 68;
  put16(b, coff + 2, 1);    // one section
  put16(b, coff + 16, 224);  // optional header size
  size_t opt = coff + 20;
  put16(b, opt, 0x10B);
  put32(b, opt + 96 + 2 * 8, 0x1000);  // resource directory RVA
  put32(b, opt + 96 + 2 * 8 + 4, 64);
  size_t sec = opt + 224;
  std::memcpy(&b[sec], ".rsrc", 5);
  put32(b, sec + 8, 0x200);
  put32(b, sec + 12, 0x1000);
  put32(b, sec + 16, 0x200);
  put32(b, sec + 20, 0x400);
  size_t res = 0x400;
  put16(b, res + 14, 1);  // root: one entry by id
  put32(b, res + 16, 12);
  put32(b, res + 20, 0x80000000u | 24);
  put16(b, res + 24 + 14, 1);  // the group-cursor directory
  put32(b, res + 24 + 16, id);
  put32(b, res + 24 + 20, 0x80000000u | 48);
  return b;
}

TEST(ClickCursor, FindsTheCursorGroupInAProgramImage) {
  EXPECT_TRUE(yorbolec::program_has_cursor(program_with_cursor_group(106), 106));
  EXPECT_FALSE(yorbolec::program_has_cursor(program_with_cursor_group(107), 106));
  EXPECT_FALSE(yorbolec::program_has_cursor("MZ", 106));
  EXPECT_FALSE(yorbolec::program_has_cursor(std::string(200, 'x'), 106));
  std::string cut = program_with_cursor_group(106).substr(0, 0x300);
  EXPECT_FALSE(yorbolec::program_has_cursor(cut, 106));
}

}  // namespace
