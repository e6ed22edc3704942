// Loading the click pointer from the help program's resources.
#include "controls/click_cursor.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/fs/paths.h"
#include "platform/win/system_metrics.h"

namespace yorbolec {
namespace {

// Decides whether the click pointer is available by walking the PE headers and resource directory
// of the help program, and hands out a fixed handle if it is. click_cursor does this once and
// keeps the outcome in g_cursor and g_tried, which set_click_cursor relies on. forget_click_cursor
// clears both, so the next call reads the file again.
constexpr uint32_t kGroupCursor = 12;  // RT_GROUP_CURSOR
// Handles of the module's own pointer copies lie above the standard ones.
constexpr HCURSOR kClickCursorHandle = 0x00C10000 | 106;

HCURSOR g_cursor = 0;
bool g_tried = false;

// Gives 0 past the end of the bytes; the callers take a 0 offset as absent.
uint32_t u32(const std::string& b, size_t at) {
  if (at + 4 > b.size()) return 0;
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
uint16_t u16(const std::string& b, size_t at) {
  if (at + 2 > b.size()) return 0;
  uint16_t v;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

// The directory entry of `id` in the resource directory at `dir` (offsets
// from the section start `base`); 0 when absent.
uint32_t find_entry(const std::string& b, size_t base, size_t dir, uint32_t id) {
  uint16_t named = u16(b, base + dir + 12), ids = u16(b, base + dir + 14);
  for (uint32_t i = 0; i < uint32_t(named) + ids; ++i) {
    // Entries of 8 bytes (id, offset) follow the 16-byte directory header, so i = 2 lies at dir +
    // 32.
    size_t e = base + dir + 16 + i * 8;
    if (e + 8 > b.size()) return 0;
    if (u32(b, e) == id) return u32(b, e + 4);
  }
  return 0;
}

}  // namespace

bool program_has_cursor(const std::string& b, int id) {
  if (b.size() < 64 || b[0] != 'M' || b[1] != 'Z') return false;
  size_t pe = u32(b, 60);
  if (pe + 24 > b.size() || std::memcmp(b.data() + pe, "PE\0\0", 4) != 0) return false;
  uint16_t sections = u16(b, pe + 6), opt_size = u16(b, pe + 20);
  size_t opt = pe + 24;
  uint16_t magic = u16(b, opt);
  // The data directories start 112 bytes into a PE32+ optional header (magic 0x20B) and 96 into a
  // PE32 one; entry 2 is the resource table.
  size_t dirs = opt + (magic == 0x20B ? 112 : 96);
  uint32_t res_rva = u32(b, dirs + 2 * 8);
  if (!res_rva) return false;
  size_t sec = opt + opt_size;
  for (uint16_t s = 0; s < sections; ++s, sec += 40) {
    uint32_t va = u32(b, sec + 12), size = u32(b, sec + 8), raw = u32(b, sec + 20);
    if (res_rva < va || res_rva >= va + size) continue;
    // Turns the address into a file offset: va 0x3000, raw 0x1200 and res_rva 0x3010 give 0x1210.
    size_t base = raw + (res_rva - va);
    uint32_t type = find_entry(b, base, 0, kGroupCursor);
    // The high bit marks an offset to a subdirectory. A missing type gives 0 and fails here too.
    if (!(type & 0x80000000u)) return false;
    uint32_t name = find_entry(b, base, type & 0x7FFFFFFFu, static_cast<uint32_t>(id));
    return name != 0;
  }
  return false;
}

HCURSOR click_cursor() {
  if (!g_tried) {
    // Set before the attempt, so that a failure is remembered and the file is not read again.
    g_tried = true;
    std::string folder = platform::fs::windows_directory();
    auto path = folder.empty() ? std::nullopt : platform::fs::to_native(folder + "\\winhlp32.exe");
    if (path) {
      std::ifstream in(*path, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (program_has_cursor(bytes, 106)) g_cursor = kClickCursorHandle;
    }
  }
  return g_cursor;
}

void forget_click_cursor() {
  g_cursor = 0;
  g_tried = false;
}

void set_click_cursor() {
  if (HCURSOR c = click_cursor()) platform::win::set_cursor(c);
}

}  // namespace yorbolec
