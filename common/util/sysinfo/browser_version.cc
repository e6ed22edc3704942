// GetInternetExplorerVersion on the browser's application.ini.
#include "common/util/sysinfo/browser_version.h"

#include <cstdio>

#include "platform/profile/profile.h"

namespace yorb::sysinfo {

// Finds the browser's version by trying fixed application.ini paths in order, and splits the text
// into four caller-owned words. GetInternetExplorerVersion chains the steps and judges success by
// the words alone.
std::vector<std::filesystem::path> browser_ini_candidates() {
  return {"/usr/lib/firefox-esr/application.ini", "/usr/lib/firefox/application.ini",
          "/usr/lib64/firefox/application.ini", "/opt/firefox/application.ini"};
}

std::optional<std::string> browser_version_text(const std::vector<std::filesystem::path>& candidates) {
  for (const auto& path : candidates) {
    std::error_code ec;
    // The error_code overload reports a path that can't be examined as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    if (auto v = platform::profile::Profile(path).get("App", "Version"); v && !v->empty()) return v;
  }
  return std::nullopt;
}

void read_version_numbers(const std::string& text, DWORD* out[4]) {
  int n[4] = {};
  int got = std::sscanf(text.c_str(), "%d.%d.%d.%d", &n[0], &n[1], &n[2], &n[3]);
  // For "115.6.0esr" sscanf returns 3, so the fourth word is left alone; for empty text it returns
  // a negative count and nothing is written.
  for (int i = 0; i < got && i < 4; ++i)
    if (out[i]) *out[i] = static_cast<DWORD>(n[i]);
}

}  // namespace yorb::sysinfo

YORB_EXPORT BYTE GetInternetExplorerVersion(DWORD* major, DWORD* minor, DWORD* build, DWORD* revision) {
  DWORD* out[4] = {major, minor, build, revision};
  if (auto text = yorb::sysinfo::browser_version_text(yorb::sysinfo::browser_ini_candidates()))
    yorb::sysinfo::read_version_numbers(*text, out);
  for (DWORD* p : out)
    if (p && *p != 0) return 0;
  return 1;
}
