// Mapping of SharedSession and the bounded copy of its texts.
#include "product/setup/session_state.h"

#include <cstring>
#include <string_view>

#include "platform/shm/shared_section.h"
#include "product/setup/sjis_text.h"

namespace setup {
namespace {

SharedSession* map_once() {
  void* p = platform::shm::map_section(kSharedSessionSection, sizeof(SharedSession));
  static SharedSession private_copy{};
  return p ? static_cast<SharedSession*>(p) : &private_copy;
}

}  // namespace

SharedSession& shared_session() {
  static SharedSession* session = map_once();
  return *session;
}

void copy_bounded(char* field, std::size_t size, const char* text) {
  if (size == 0) return;
  std::string_view view = text ? std::string_view(text) : std::string_view();
  std::size_t n = fit_chars(view, size - 1);
  // Another process may read while this runs; the field's last byte stays
  // NUL throughout, so a reader never runs past the field.
  std::memcpy(field, view.data(), n);
  std::memset(field + n, 0, size - n);
}

}  // namespace setup
