// The installed web browser's version. This platform's browser is the
// system's Firefox: its version is the "Version" of [App] in the
// application.ini beside the program.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/types.h"
#include "shared/export.h"

// Reads up to four dot-separated numbers of the version into the four
// words, which the caller has set to 0 (they are not cleared here). 1 when
// all four are 0 afterwards (no browser found), else 0.
YORB_EXPORT BYTE GetInternetExplorerVersion(DWORD* major, DWORD* minor, DWORD* build, DWORD* revision);

namespace yorb::sysinfo {

// Where the browser's application.ini may be, in the order looked at.
std::vector<std::filesystem::path> browser_ini_candidates();
// The version text of the first candidate that has one.
std::optional<std::string> browser_version_text(const std::vector<std::filesystem::path>& candidates);
// "%d.%d.%d.%d" into the words, as far as the text has numbers.
void read_version_numbers(const std::string& text, DWORD* out[4]);

}  // namespace yorb::sysinfo
