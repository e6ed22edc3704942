// Name mapping for data files.
#include "platform/btrieve/paths.h"

#include <mutex>

namespace btrieve {
namespace {

std::mutex g_mutex;
std::function<std::string(std::string_view)> g_mapper;

bool is_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Backslashes become slashes; a backslash that is the second byte of a
// double-byte character stays what it is.
std::string slashes(std::string_view name) {
  std::string out(name);
  for (size_t i = 0; i < out.size(); ++i) {
    if (is_lead_byte(static_cast<unsigned char>(out[i])) && i + 1 < out.size()) {
      ++i;
    } else if (out[i] == '\\') {
      out[i] = '/';
    }
  }
  return out;
}

bool has_drive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

}  // namespace

void set_drive_mapper(std::function<std::string(std::string_view)> mapper) {
  std::lock_guard lock(g_mutex);
  g_mapper = std::move(mapper);
}

std::string native_path(std::string_view name, const std::string& current) {
  if (name.empty()) return {};
  if (has_drive(name)) {
    std::lock_guard lock(g_mutex);
    return g_mapper ? g_mapper(name) : std::string();
  }
  std::string path = slashes(name);
  if (path[0] != '/' && !current.empty()) {
    std::string base = native_path(current, {});
    if (base.empty()) return {};
    if (base.back() != '/') base += '/';
    path = base + path;
  }
  return path;
}

}  // namespace btrieve
