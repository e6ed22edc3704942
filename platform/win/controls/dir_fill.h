// Internal: the directory fill of list and combo boxes (CB_DIR): the names
// in the current folder that a pattern matches, sub-folders as "[name]"
// with DDL_DIRECTORY, drives as "[-x-]" (lower-case letter) with DDL_DRIVES;
// DDL_EXCLUSIVE leaves out the plain files.
#pragma once
#include "platform/win/controls/item_list.h"
#include "platform/win/types.h"

namespace platform::win {

inline constexpr UINT CB_DIR = 0x0145;
inline constexpr UINT DDL_DIRECTORY = 0x0010;
inline constexpr UINT DDL_DRIVES = 0x4000;
inline constexpr UINT DDL_EXCLUSIVE = 0x8000;

namespace detail {
// The index of the last item added, or -1 when none was.
int dir_fill(ItemList& items, bool sorted, UINT attributes, const char* pattern);
}  // namespace detail

}  // namespace platform::win
