// Names of archive entries: split into their components, checked before
// anything is written (an entry may only land inside the target folder),
// and matched against the command's patterns.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::archive {

// The components of an entry's path as the reader gives it ("/" between
// folders). nullopt for a name that would leave the target folder or that
// the platform cannot hold: absolute names, "..", a drive ("X:") or a
// backslash form, empty names, control characters.
std::optional<std::vector<std::string>> safe_components(std::string_view path);

// The name as the archiver shows it: components joined with "\".
std::string shown_name(const std::vector<std::string>& components);

// Patterns as the platform's file names match them: "*" and "?", case
// ignored, "*.*" and "*" everything. A pattern holding a folder separator
// matches the whole shown name, else the last component.
bool matches(std::string_view pattern, const std::vector<std::string>& components);
bool matches_any(const std::vector<std::string>& patterns, const std::vector<std::string>& components);

// Glob of one name against one pattern (no separators).
bool glob(std::string_view pattern, std::string_view name);

}  // namespace platform::archive
