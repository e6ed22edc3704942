// Wildcard matching and folder listings.
#include "platform/fs/find.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/codepage/sjis.h"
#include "platform/fs/paths.h"

namespace platform::fs {
namespace {

namespace cp = platform::codepage;

// Plain glob over whole characters.
bool glob(std::string_view p, std::string_view n) {
  // An empty pattern matches only an empty name, so leftover characters in the name are a
  // mismatch.
  if (p.empty()) return n.empty();
  if (p[0] == '*') {
    std::string_view rest = p.substr(1);
    // Tries the rest of the pattern at each character start, the end of the name included, so "*"
    // can also match nothing: "*A" against "BA" fails at 0 and succeeds at 1.
    for (size_t i = 0;; i += cp::char_length(n, i)) {
      if (glob(rest, n.substr(i))) return true;
      if (i >= n.size()) return false;
    }
  }
  if (n.empty()) return false;
  size_t pn = cp::char_length(p, 0), nn = cp::char_length(n, 0);
  // "?" takes nn bytes, so a double-byte character counts as one.
  if (!(p[0] == '?' && pn == 1) && cp::fold_char(cp::char_code(p, 0)) != cp::fold_char(cp::char_code(n, 0))) {
    return false;
  }
  return glob(p.substr(pn), n.substr(nn));
}

bool has_dot(std::string_view n) { return cp::find_char(n, '.') != std::string_view::npos; }

FindEntry entry_for(const std::filesystem::path& path, std::string name) {
  FindEntry e;
  e.name = std::move(name);
  struct stat st {};
  // A failed stat, as for a dangling link, still lists the name, with attributes, size and time
  // left at 0.
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      e.attributes |= ATTR_DIRECTORY;
    } else {
      e.size = static_cast<uint64_t>(st.st_size);
    }
    if (!(st.st_mode & S_IWUSR)) e.attributes |= ATTR_READONLY;
    e.write_time = st.st_mtime;
  }
  return e;
}

}  // namespace

bool match_wildcard(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  if (glob(pattern, name)) return true;
  // For a name without a dot the ".*" may match nothing: "READ*.*" against "README" is tried again
  // as "READ*".
  if (!has_dot(name) && pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*") {
    return glob(pattern.substr(0, pattern.size() - 2), name);
  }
  if (!has_dot(name) && !pattern.empty() && pattern.back() == '.') {
    return glob(pattern.substr(0, pattern.size() - 1), name);
  }
  return false;
}

std::vector<FindEntry> find_files(std::string_view win_pattern) {
  // The last name is the pattern; the rest names the folder.
  size_t cut = std::string_view::npos;
  // Steps whole characters, since the second byte of a double-byte one can equal "\". "C:*.TXT" is
  // cut at the colon into "C:" and "*.TXT".
  for (size_t i = 0; i < win_pattern.size(); i += cp::char_length(win_pattern, i)) {
    char c = win_pattern[i];
    if (c == '\\' || c == '/' || (i == 1 && c == ':')) cut = i;
  }
  // The separator stays with the folder: "C:\" is the root, while "C:" would mean the current
  // directory.
  std::string folder = cut == std::string_view::npos ? "." : std::string(win_pattern.substr(0, cut + 1));
  std::string pattern(cut == std::string_view::npos ? win_pattern : win_pattern.substr(cut + 1));
  if (pattern.empty()) return {};
  auto dir = to_native(folder);
  std::vector<FindEntry> out;
  std::error_code ec;
  if (!dir || !std::filesystem::is_directory(*dir, ec)) return out;
  // The directory iterator leaves these two out, so they are added here, and only when the pattern
  // matches them.
  for (const char* dot : {".", ".."}) {
    if (match_wildcard(pattern, dot)) out.push_back(entry_for(*dir / dot, dot));
  }
  std::vector<FindEntry> rest;
  for (std::filesystem::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (match_wildcard(pattern, name)) rest.push_back(entry_for(it->path(), std::move(name)));
  }
  // The iterator's order is unspecified; this makes it byte order.
  std::sort(rest.begin(), rest.end(), [](const FindEntry& a, const FindEntry& b) { return a.name < b.name; });
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

}  // namespace platform::fs
