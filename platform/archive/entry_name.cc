/*
 * Splits stored names into components and matches them against patterns, stepping by whole
 * Shift-JIS characters so that a trail byte 0x5C is not taken for a backslash. safe_components
 * comes first: the matching and showing functions work on the components it returns. matches_any
 * asks matches for each pattern, and matches sets glob on either the last component or the whole
 * joined name.
 */
#include "platform/archive/entry_name.h"

#include "platform/codepage/sjis.h"

namespace platform::archive {
namespace {

namespace cp = platform::codepage;

bool holds_unsafe_char(std::string_view name) {
  for (size_t pos = 0; pos < name.size(); pos += cp::char_length(name, pos)) {
    if (cp::char_length(name, pos) == 2) continue;
    auto c = static_cast<unsigned char>(name[pos]);
    if (c < 0x20 || c == '\\' || c == ':') return true;
  }
  return false;
}

}  // namespace

std::optional<std::vector<std::string>> safe_components(std::string_view path) {
  if (path.empty() || path[0] == '/') return std::nullopt;
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t slash = cp::find_char(path, '/', start);
    std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // ".." is refused outright, even in a/../b, which would stay inside.
    if (part == "..") return std::nullopt;
    if (holds_unsafe_char(part)) return std::nullopt;
    // Empty and "." parts are dropped: a//./b/ gives a and b, while "./" leaves nothing and is
    // refused below.
    if (!part.empty() && part != ".") parts.emplace_back(part);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (parts.empty()) return std::nullopt;
  return parts;
}

std::string shown_name(const std::vector<std::string>& components) {
  std::string s;
  for (size_t i = 0; i < components.size(); ++i) {
    if (i) s += '\\';
    s += components[i];
  }
  return s;
}

bool glob(std::string_view p, std::string_view n) {
  if (p == "*" || p == "*.*") return true;
  // star_p and star_n remember the last "*" and where its text began, so a mismatch lets that star
  // take one character more. For a*c and abcc it takes nothing, then b, then bc, and the last c
  // matches.
  size_t pi = 0, ni = 0, star_p = std::string_view::npos, star_n = 0;
  while (ni < n.size()) {
    size_t nl = cp::char_length(n, ni);
    if (pi < p.size()) {
      size_t pl = cp::char_length(p, pi);
      if (pl == 1 && p[pi] == '*') {
        star_p = ++pi;
        star_n = ni;
        continue;
      }
      if ((pl == 1 && p[pi] == '?') ||
          cp::fold_char(cp::char_code(p, pi)) == cp::fold_char(cp::char_code(n, ni))) {
        pi += pl;
        ni += nl;
        continue;
      }
    }
    if (star_p == std::string_view::npos) return false;
    pi = star_p;
    star_n += cp::char_length(n, star_n);
    ni = star_n;
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // "name.*" also takes a name without an extension, as the platform does.
  if (pi + 2 == p.size() && p[pi] == '.' && p[pi + 1] == '*') pi = p.size();
  return pi == p.size();
}

bool matches(std::string_view pattern, const std::vector<std::string>& components) {
  if (components.empty()) return false;
  // "*.txt" sees only the a.txt of docs\a.txt, while "docs\*.txt" is set against the whole name.
  // There "*" crosses separators, so docs\sub\a.txt matches too.
  bool whole = cp::find_char(pattern, '\\') != std::string_view::npos || cp::find_char(pattern, '/') != std::string_view::npos;
  if (!whole) return glob(pattern, components.back());
  std::string p(pattern);
  for (size_t pos = 0; pos < p.size(); pos += cp::char_length(p, pos))
    if (p[pos] == '/') p[pos] = '\\';
  return glob(p, shown_name(components));
}

bool matches_any(const std::vector<std::string>& patterns, const std::vector<std::string>& components) {
  if (patterns.empty()) return true;
  for (const auto& p : patterns)
    if (matches(p, components)) return true;
  return false;
}

}  // namespace platform::archive
