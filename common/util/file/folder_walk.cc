// Folder listings on the platform's find-first/find-next.
#include "common/util/file/folder_walk.h"

#include "common/util/file/file_handle.h"
#include "platform/fs/paths.h"

namespace yorb::file {

// Lists folders and judges entries by paths that child_path builds, so patterns and names are
// joined alike.
std::vector<FindEntry> list_folder(std::string_view folder, std::string_view pattern) {
  return platform::fs::find_files(child_path(folder, pattern));
}

std::string child_path(std::string_view folder, std::string_view name) { return platform::fs::join(folder, name); }

bool may_descend(std::string_view folder, const FindEntry& e) {
  // The link test comes last because it alone has to ask the file system.
  return is_folder(e) && !is_dot_name(e.name) && !is_link(child_path(folder, e.name));
}

}  // namespace yorb::file
