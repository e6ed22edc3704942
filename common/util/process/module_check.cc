// AnotherModuleCheck: is another program of the family running?
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "common/util/process/processes.h"
#include "common/util/runtime/bounded_copy.h"
#include "common/util/text/sjis_scan.h"
#include "platform/codepage/sjis.h"

namespace {

// Looks through the running programs for one that matches the given names. AnotherModuleCheck puts
// the mode and names into this context and passes its address through EnumProcs to check, which
// sees one path at a time and returns FALSE to end the search. A match sets result to 0; it stays
// 1 when nothing matches or no process list is available.
struct CheckContext {
  BYTE mode = 0;
  std::array<std::string, 5> names;
  BYTE result = 1;
};

// The part of the path after its last "\" (the whole path when none).
std::string_view file_name(std::string_view path) {
  size_t start = 0;
  for (size_t at = yorb::text::find_single_byte(path, '\\'); at != std::string_view::npos;
       at = yorb::text::find_single_byte(path, '\\', at + 1))
    start = at + 1;
  return path.substr(start);
}

bool is_one_of(std::string_view name, const CheckContext& c) {
  // Empty slots are skipped so that an unused name cannot match.
  for (const auto& n : c.names)
    if (!n.empty() && platform::codepage::equal_ignore_case(name, n)) return true;
  return false;
}

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::string lower_leading_n(std::string_view s) {
  std::string out(s);
  if (!out.empty() && out[0] == 'N') out[0] = 'n';
  return out;
}

BOOL check(DWORD, WORD, const char* path, LPARAM lparam) {
  auto& c = *reinterpret_cast<CheckContext*>(lparam);
  if (!path || !*path) return TRUE;
  std::string_view name = file_name(path);
  if (c.mode == 2) {
    if (!is_one_of(name, c)) return TRUE;
    c.result = 0;
    return FALSE;
  }
  if (c.mode == 1) {
    if (!ends_with(name, ".EXE") && !ends_with(name, ".exe")) return TRUE;
    // In mode 1 the given names are excluded rather than sought.
    if (is_one_of(name, c)) return TRUE;
    std::string own = lower_leading_n(name), first = lower_leading_n(c.names[0]);
    // Compares the first four characters only, ignoring the case of a leading N: "NABC1.EXE" and
    // "nABC2.EXE" share "nABC" and match.
    if (own.size() < 4 || first.size() < 4 || own.compare(0, 4, first, 0, 4) != 0) return TRUE;
    c.result = 0;
    return FALSE;
  }
  return FALSE;  // other modes find nothing
}

}  // namespace

YORB_EXPORT BYTE AnotherModuleCheck(BYTE mode, const char* name1, const char* name2, const char* name3,
                                    const char* name4, const char* name5) {
  CheckContext c;
  c.mode = mode;
  const char* given[5] = {name1, name2, name3, name4, name5};
  for (int i = 0; i < 5; ++i) {
    // Names longer than the platform's path limit are cut as their slot was.
    c.names[i] = std::string(yorb::runtime::cut_to(yorb::text::view_of(given[i]), 259));
  }
  // c can live on the stack, since EnumProcs makes its callbacks before it returns.
  EnumProcs(check, reinterpret_cast<LPARAM>(&c));
  return c.result;
}
