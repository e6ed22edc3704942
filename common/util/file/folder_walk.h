// Folder listings for the file helpers: the entries of folder + "\" +
// pattern as the C library's find-first/find-next give them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/find.h"

namespace yorb::file {

using platform::fs::FindEntry;

// "." and ".." first, then the rest in name order; empty when the folder
// cannot be listed.
std::vector<FindEntry> list_folder(std::string_view folder, std::string_view pattern = "*.*");

// folder + "\" + name (no second "\" after a folder that ends in one).
std::string child_path(std::string_view folder, std::string_view name);

inline bool is_folder(const FindEntry& e) { return (e.attributes & platform::fs::ATTR_DIRECTORY) != 0; }
// Names the walks skip: ".", ".." and every other name beginning with ".".
inline bool is_dot_name(std::string_view name) { return !name.empty() && name[0] == '.'; }
inline bool is_self_or_parent(std::string_view name) { return name == "." || name == ".."; }

// A sub-folder a walk may enter: a folder, not a dot name, and no link
// (a link may lead out of the tree or round in a circle).
bool may_descend(std::string_view folder, const FindEntry& e);

}  // namespace yorb::file
