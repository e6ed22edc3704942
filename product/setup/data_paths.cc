// Derivation of the INI path and the data directory.
#include "product/setup/data_paths.h"

#include <string_view>

#include "product/setup/sjis_text.h"

namespace setup {

std::optional<DataPaths> data_paths(const char* data_folder, char fixed_drive) {
  std::string_view folder = data_folder ? std::string_view(data_folder) : std::string_view();
  std::string base;
  if (!folder.empty() && (folder[0] == 'C' || folder[0] == 'c')) {
    base = folder;
  } else {
    // The search starts at the third character: past "X:" or "\\".
    std::size_t at = find_text(folder, "R77140", 2);
    if (at == std::string_view::npos) return std::nullopt;
    base = std::string(1, fixed_drive) + ":\\" + std::string(folder.substr(at));
  }
  DataPaths paths{base + "R77140.INI", base.empty() ? base : base.substr(0, base.size() - 1)};
  // A path cut to fit its member would name another file.
  if (paths.ini_path.size() >= kPathRoom || paths.data_dir.size() >= kPathRoom) return std::nullopt;
  return paths;
}

}  // namespace setup
