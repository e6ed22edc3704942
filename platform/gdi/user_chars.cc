// The table of installed user-defined characters.
#include "platform/gdi/user_chars.h"

#include <map>
#include <mutex>

namespace platform::gdi {
namespace {

struct Table {
  std::mutex mutex;
  std::map<uint16_t, UserCharLink> links;
};

// The table is filled inside the initialiser of a function-local static, which runs once even when
// threads race, so the filling needs no lock. It is allocated with new and not deleted, so it
// stays usable during program exit.
Table& links() {
  static Table* t = [] {
    auto* t = new Table;
    // For example d = 3 links F04C to "3".
    for (int d = 0; d <= 9; ++d) {
      t->links[static_cast<uint16_t>(0xF049 + d)] = {"OCR B", "Regular", std::string(1, static_cast<char>('0' + d))};
    }
    t->links[0xF053] = {"OCR B", "Regular", "-"};
    t->links[0xF058] = {"IPAMincho", "", "\xE3\x88\xB2"};  // ㈲ U+3232
    for (int n = 0; n < 20; ++n) {
      // ① U+2460 to ⑳ U+2473.
      unsigned cp = 0x2460u + static_cast<unsigned>(n);
      // Three-byte UTF-8: for n = 0, U+2460 becomes E2 91 A0.
      std::string utf8{static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
                       static_cast<char>(0x80 | (cp & 0x3F))};
      t->links[static_cast<uint16_t>(0xF068 + n)] = {"IPAMincho", "", utf8};
    }
    return t;
  }();
  return *t;
}

}  // namespace

void link_user_char(uint16_t code, std::optional<UserCharLink> link) {
  Table& t = links();
  std::lock_guard lock(t.mutex);
  if (link) {
    t.links[code] = std::move(*link);
  } else {
    t.links.erase(code);
  }
}

// Returns a copy made under the lock, so later relinking cannot change what the caller holds.
std::optional<UserCharLink> user_char_link(uint16_t code) {
  Table& t = links();
  std::lock_guard lock(t.mutex);
  auto it = t.links.find(code);
  if (it == t.links.end()) return std::nullopt;
  return it->second;
}

}  // namespace platform::gdi
