// Mapping of drive-letter paths to native paths.
#include "platform/fs/paths.h"

#include <algorithm>
#include <cctype>

#include "platform/codepage/sjis.h"
#include "platform/proc/last_error.h"

namespace platform::fs {
namespace {

namespace cp = platform::codepage;

bool is_sep(char c) { return c == '\\' || c == '/'; }

// Splits at separators, stepping whole characters.
std::vector<std::string> split_names(std::string_view s) {
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 0; i < s.size();) {
    size_t n = cp::char_length(s, i);
    // A leading or doubled separator gives an empty name: "\A\\B" becomes "", "A", "", "B".
    // push_names skips these, and parse_path finds a missing server or share by them.
    if (n == 1 && is_sep(s[i])) {
      out.push_back(std::move(cur));
      cur.clear();
    } else {
      cur.append(s.substr(i, n));
    }
    i += n;
  }
  out.push_back(std::move(cur));
  return out;
}

// Drops trailing dots and blanks, as the platform does with names; a byte
// that ends a double-byte character is no dot.
std::string strip_trailing(const std::string& name) {
  size_t keep = 0;
  for (size_t i = 0; i < name.size();) {
    size_t n = cp::char_length(name, i);
    // keep marks the end of the last character worth keeping: "A.B. ." gives 3, and a name of dots
    // alone gives 0.
    if (n == 2 || (name[i] != '.' && name[i] != ' ')) keep = i + n;
    i += n;
  }
  return name.substr(0, keep);
}

// Applies the names to a stack, resolving "." and "..".
void push_names(std::vector<std::string>& stack, const std::vector<std::string>& names) {
  for (const auto& raw : names) {
    if (raw.empty() || raw == ".") continue;
    // Tested before stripping, which would leave nothing of "..". At the root there is nothing to
    // pop, so it has no effect.
    if (raw == "..") {
      if (!stack.empty()) stack.pop_back();
      continue;
    }
    std::string name = strip_trailing(raw);
    if (name.empty()) continue;
    stack.push_back(std::move(name));
  }
}

// The cast matters because toupper is undefined for negative values, which bytes from 0x80 up have
// where char is signed.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// The entry of `dir` whose name equals `name` ignoring case; exact
// spelling first, then the first match in name order.
std::string find_entry(const std::filesystem::path& dir, const std::string& name) {
  std::error_code ec;
  if (std::filesystem::exists(dir / name, ec)) return name;
  std::vector<std::string> hits;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (cp::equal_ignore_case(entry, name)) hits.push_back(std::move(entry));
  }
  // Also reached when the folder cannot be read; the given spelling then serves for a new file.
  if (hits.empty()) return name;
  // The smallest name, so that the choice between "Data" and "data" does not depend on listing
  // order.
  return *std::min_element(hits.begin(), hits.end());
}

}  // namespace

std::optional<ParsedPath> parse_path(std::string_view p, const DriveMap& map) {
  if (p.empty()) return std::nullopt;
  ParsedPath out;
  std::vector<std::string> stack;
  std::string_view rest;
  if (p.size() >= 2 && is_sep(p[0]) && is_sep(p[1])) {
    auto parts = split_names(p.substr(2));
    if (parts.size() < 2 || parts[0].empty() || parts[1].empty()) return std::nullopt;
    out.server = parts[0];
    out.share = parts[1];
    // Server and share are taken off before push_names, so ".." cannot climb above the share.
    parts.erase(parts.begin(), parts.begin() + 2);
    push_names(stack, parts);
    out.names = std::move(stack);
    return out;
  }
  std::string current = map.current_directory();
  if (p.size() >= 2 && p[1] == ':' && (is_letter(p[0]) || p[0] == '?')) {
    out.drive = p[0] == '?' ? map.first_fixed() : upper(p[0]);
    rest = p.substr(2);
    bool absolute = !rest.empty() && is_sep(rest[0]);
    // Only one current directory is known: with "C:\WORK" current, "C:A" is WORK, A but "D:A"
    // starts at D's root.
    if (!absolute && !current.empty() && upper(current[0]) == out.drive) {
      push_names(stack, split_names(std::string_view(current).substr(2)));
    }
  } else {
    if (current.size() < 2) return std::nullopt;
    out.drive = upper(current[0]);
    rest = p;
    if (!is_sep(rest[0])) push_names(stack, split_names(std::string_view(current).substr(2)));
  }
  // Checked once for both branches; to_native relies on it when it dereferences the drive's
  // folder.
  if (out.drive == 0 || map.type(out.drive) == DRIVE_NO_ROOT_DIR) return std::nullopt;
  // With "C:\WORK\A" current, "..\B" finds WORK, A on the stack and leaves WORK, B.
  push_names(stack, split_names(rest));
  out.names = std::move(stack);
  return out;
}

std::optional<std::filesystem::path> to_native(std::string_view win_path, const DriveMap& map) {
  auto parsed = parse_path(win_path, map);
  if (!parsed) {
    platform::set_last_error(platform::ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  // Decided before any lookup, so the folders in front of it need not exist.
  if (!parsed->names.empty() && cp::equal_ignore_case(parsed->names.back(), "NUL")) return "/dev/null";
  std::filesystem::path base;
  if (parsed->drive) {
    base = *map.folder(parsed->drive);
  } else {
    base = map.root() / "UNC";
    base /= find_entry(base, parsed->server);
    base /= find_entry(base, parsed->share);
  }
  bool searching = true;
  for (const auto& name : parsed->names) {
    std::string found = searching ? find_entry(base, name) : name;
    std::error_code ec;
    // Below a missing name nothing can be found, so the remaining names are appended as given
    // without listing folders.
    if (searching && !std::filesystem::exists(base / found, ec)) searching = false;
    base /= found;
  }
  return base;
}

std::optional<std::filesystem::path> to_native(std::string_view win_path) { return to_native(win_path, drives()); }

std::string to_windows(const std::filesystem::path& native) {
  const DriveMap& map = drives();
  std::filesystem::path n = native.lexically_normal();
  for (char c = 'A'; c <= 'Z'; ++c) {
    auto folder = map.folder(c);
    if (!folder) continue;
    std::filesystem::path rel = n.lexically_relative(folder->lexically_normal());
    // An empty result means the two paths have no relative form, and a leading ".." that n lies
    // outside this folder.
    if (rel.empty() || *rel.begin() == "..") continue;
    std::string out = std::string(1, c) + ":\\";
    bool first = true;
    for (const auto& part : rel) {
      // The drive folder itself is ".", which leaves just "C:\".
      if (part == ".") continue;
      if (!first) out += '\\';
      out += part.string();
      first = false;
    }
    return out;
  }
  return {};
}

UINT drive_type(std::string_view root) {
  if (root.empty()) return DRIVE_NO_ROOT_DIR;
  const DriveMap& map = drives();
  char c = root[0] == '?' ? map.first_fixed() : upper(root[0]);
  // A bare letter passes; "\\server" does not, as its second character is no colon.
  if (c == 0 || (root.size() >= 2 && root[1] != ':')) return DRIVE_NO_ROOT_DIR;
  return map.type(c);
}

char drive_letter(UINT type) { return drives().first_of_type(type); }

std::string windows_directory() {
  // Builds the name only; whether the folder exists is not checked.
  char c = drives().first_fixed();
  return c ? std::string(1, c) + ":\\WINDOWS" : std::string();
}

std::string join(std::string_view folder, std::string_view name) {
  std::string out(folder);
  bool ends_with_sep = false;
  // The last step decides: a double-byte character whose second byte equals "\" is no separator,
  // so one is still added.
  for (size_t i = 0; i < out.size(); i += cp::char_length(out, i)) ends_with_sep = (out[i] == '\\' || out[i] == '/');
  if (!out.empty() && !ends_with_sep) out += '\\';
  out += name;
  return out;
}

}  // namespace platform::fs
