/*
 * Adds the files, folders and drives that a DDL_ mask asks for to a control's item list, and gives
 * back the index of the last one added, or -1 if there was none.
 */
#include "platform/win/controls/dir_fill.h"

#include <cctype>
#include <string>

#include "platform/fs/drives.h"
#include "platform/fs/find.h"
#include "platform/fs/paths.h"

namespace platform::win::detail {

int dir_fill(ItemList& items, bool sorted, UINT attributes, const char* pattern) {
  int last = -1;
  std::string pat = pattern && *pattern ? pattern : "*.*";
  // DDL_EXCLUSIVE leaves out plain files, so without DDL_DIRECTORY the search would have nothing
  // to add.
  if (!(attributes & DDL_EXCLUSIVE) || (attributes & DDL_DIRECTORY)) {
    std::string where = pat.find('\\') == std::string::npos && pat.find(':') == std::string::npos
                            ? fs::join(fs::drives().current_directory(), pat)
                            : pat;
    for (const fs::FindEntry& e : fs::find_files(where)) {
      bool folder = e.attributes & fs::ATTR_DIRECTORY;
      if (folder && (attributes & DDL_DIRECTORY) && e.name != ".")
        last = items.add("[" + e.name + "]", sorted);
      else if (!folder && !(attributes & DDL_EXCLUSIVE))
        last = items.add(e.name, sorted);
    }
  }
  if (attributes & DDL_DRIVES) {
    DWORD mask = fs::drives().logical_drives();
    // Bit 0 is drive a: a mask of 5 adds [-a-] and [-c-].
    for (int i = 0; i < 26; ++i)
      if (mask & (1u << i)) last = items.add(std::string("[-") + static_cast<char>('a' + i) + "-]", sorted);
  }
  return last;
}

}  // namespace platform::win::detail
