// Name mapping for data files, on the platform's drive table.
#include "platform/btrieve/paths.h"

#include "platform/codepage/sjis.h"
#include "platform/fs/paths.h"

namespace btrieve {
namespace {

bool has_drive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z') || name[0] == '?');
}

}  // namespace

std::string native_path(std::string_view name, const std::string& current) {
  if (name.empty()) return {};
  if (name[0] == '/') return std::string(name);
  if (!current.empty() && !has_drive(name) && name[0] != '\\') {
    // Relative to the set directory: the same walk, from that folder.
    std::string system_form = platform::fs::to_windows(current);
    if (!system_form.empty()) {
      auto p = platform::fs::to_native(platform::fs::join(system_form, name));
      return p ? p->string() : std::string();
    }
    std::string tail(name);
    for (size_t at = platform::codepage::find_char(tail, '\\'); at != std::string::npos;
         at = platform::codepage::find_char(tail, '\\', at + 1)) {
      tail[at] = '/';
    }
    return current + "/" + tail;
  }
  auto p = platform::fs::to_native(name);
  return p ? p->string() : std::string();
}

}  // namespace btrieve
