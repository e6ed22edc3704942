// FileCount and GetFolderSize over the find-first/find-next listings.
#include "common/util/file/folder_stats.h"

#include <string>

#include "common/util/file/file_handle.h"
#include "common/util/file/file_messages.h"
#include "common/util/file/folder_walk.h"

namespace yorb::file {
namespace {

// Walks a folder tree by recursion to count its files or add up their bytes. Both walks take one
// listing per folder and share no state, so a sub-folder's result is simply added to its caller's.
// Links to folders are not entered, which keeps a circular tree from recursing for ever.
constexpr uint32_t kFolderOnly = platform::fs::ATTR_DIRECTORY;

}  // namespace

uint16_t file_count(HWND owner, std::string_view folder) {
  auto entries = list_folder(folder);
  uint16_t count = 0;
  for (const auto& e : entries) {
    pump_messages(owner);
    if (e.attributes != kFolderOnly && !is_dot_name(e.name) && e.size != 0) ++count;
  }
  // Only folders with nothing but the directory attribute are entered.
  for (const auto& e : entries) {
    if (e.attributes != kFolderOnly || e.size != 0 || !may_descend(folder, e)) continue;
    pump_messages(owner);
    // The sum wraps at 16 bits: 65,535 files here and 2 below give 1.
    count = static_cast<uint16_t>(count + file_count(owner, child_path(folder, e.name)));
  }
  return count;
}

uint64_t folder_size(std::string_view folder) {
  uint64_t total = 0;
  for (const auto& e : list_folder(folder)) {
    // Entering "." again would never end; other dot names still count here.
    if (is_self_or_parent(e.name)) continue;
    if (!is_folder(e)) {
      total += e.size;
    } else if (!is_link(child_path(folder, e.name))) {
      total += folder_size(child_path(folder, e.name));
    }
  }
  return total;
}

}  // namespace yorb::file

YORB_EXPORT uint16_t FileCount(HWND owner, const char* folder) {
  // An exception anywhere in the walk gives 0, not a partial count.
  return yorb::file::guarded<uint16_t>(
      0, [&] { return yorb::file::file_count(owner, yorb::file::text_or_empty(folder)); });
}

YORB_EXPORT uint64_t GetFolderSize(DWORD, const char* folder) {
  return yorb::file::guarded<uint64_t>(0, [&] { return yorb::file::folder_size(yorb::file::text_or_empty(folder)); });
}
