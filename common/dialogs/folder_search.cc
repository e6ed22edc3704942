// FileSearch and FolderSearch: one listing, two filters.
#include <string>

#include "common/dialogs/file_dialogs.h"
#include "platform/fs/find.h"
#include "platform/fs/paths.h"

namespace {

// Both listings share this find pass and differ in the filter alone. Matches are added behind
// whatever the list already holds; a null argument leaves it as it was.
void search(const char* folder, NameList* list, const char* pattern, bool folders) {
  if (!folder || !list || !pattern) return;
  std::string where = std::string(folder) + "\\" + pattern;
  for (const platform::fs::FindEntry& e : platform::fs::find_files(where)) {
    if (e.name.empty() || e.name[0] == '.') continue;
    bool dir = e.attributes & platform::fs::ATTR_DIRECTORY;
    // The conditional binds loosest: folders need the directory bit and size 0, files need no such
    // bit and a non-zero size.
    if (folders ? dir && e.size == 0 : !dir && e.size != 0) list->push_back(e.name);
  }
}

}  // namespace

void FileSearch(const char* folder, NameList* list, const char* pattern) { search(folder, list, pattern, false); }

void FolderSearch(const char* folder, NameList* list, const char* pattern) { search(folder, list, pattern, true); }
