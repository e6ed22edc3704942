// Extension → MIME type → default application → program path.
#include "platform/proc/desktop_apps.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/codepage/sjis.h"

namespace platform::proc {
namespace {

namespace stdfs = std::filesystem;
using Paths = std::vector<stdfs::path>;

// A variable that is set but empty counts as unset, so the fallback applies to it as well.
std::string env_or(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

std::string home() { return env_or("HOME", "/"); }

Paths split_dirs(const std::string& list) {
  Paths out;
  size_t start = 0;
  // The last item sets end to the list's size, so start moves one past it and the loop stops.
  // Empty items are dropped: "/a::/b:" gives "/a" and "/b".
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) out.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The user's folder first, then the system's.
Paths data_dirs() {
  Paths out{env_or("XDG_DATA_HOME", home() + "/.local/share")};
  for (auto& d : split_dirs(env_or("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))) out.push_back(d);
  return out;
}

Paths config_dirs() {
  Paths out{env_or("XDG_CONFIG_HOME", home() + "/.config")};
  for (auto& d : split_dirs(env_or("XDG_CONFIG_DIRS", "/etc/xdg"))) out.push_back(d);
  return out;
}

std::string trim(std::string s) {
  size_t b = s.find_first_not_of(" \t\r");
  size_t e = s.find_last_not_of(" \t\r");
  // When b is found, e is too, so the length cannot underflow; a string of blanks alone gives an
  // empty one.
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// "weight:type:glob[:flags]" (globs2) or "type:glob" (globs).
std::optional<std::string> mime_type_of(std::string_view extension) {
  // Only a glob that is exactly a star and the extension can match, such as "*.pdf" for ".pdf";
  // globs of any other shape are passed over.
  std::string wanted = "*" + std::string(extension);
  for (const auto& dir : data_dirs()) {
    // The best match starts afresh in each folder, so a hit in the user's folder wins over a
    // heavier one in a system folder.
    int best_weight = -1;
    std::string best;
    // The weighted file is read first, and the plain one only when it gave no hit. A file that
    // cannot be opened simply yields no lines.
    for (const char* file : {"mime/globs2", "mime/globs"}) {
      std::ifstream in(dir / file);
      bool weighted = std::string_view(file) == "mime/globs2";
      for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        for (size_t start = 0;;) {
          size_t end = line.find(':', start);
          fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
          if (end == std::string::npos) break;
          start = end + 1;
        }
        // Index of the type, with the glob right after it: "50:application/pdf:*.pdf" has the type
        // at 1, while a line without a weight has it at 0.
        size_t at = weighted ? 1 : 0;
        if (fields.size() < at + 2) continue;
        const std::string& glob = fields[at + 1];
        // The "cs" flag marks a glob whose case matters; without it "*.PDF" and "*.pdf" are the
        // same.
        bool case_sensitive = weighted && fields.size() > 3 && fields[3].find("cs") != std::string::npos;
        bool hit = case_sensitive ? glob == wanted : platform::codepage::equal_ignore_case(glob, wanted);
        int weight = weighted ? std::atoi(fields[0].c_str()) : 50;
        // Of equal weights the earlier line stays. Starting from -1 lets a glob of weight 0 still
        // count as a hit.
        if (hit && weight > best_weight) {
          best_weight = weight;
          best = fields[at];
        }
      }
      if (best_weight >= 0) return best;
    }
  }
  return std::nullopt;
}

// The desktop ids listed for `type` in `section` of a key file.
std::vector<std::string> listed_ids(const stdfs::path& file, std::string_view section, const std::string& type) {
  std::ifstream in(file);
  std::vector<std::string> ids;
  bool in_section = false;
  for (std::string line; std::getline(in, line);) {
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // Each header switches the state, so keys of other sections are ignored and a section that
      // appears twice is read both times.
      in_section = line == "[" + std::string(section) + "]";
      continue;
    }
    size_t eq = line.find('=');
    if (!in_section || eq == std::string::npos || trim(line.substr(0, eq)) != type) continue;
    std::string list = line.substr(eq + 1);
    // The ids keep their order, which is the order program_of_ids tries them in:
    // "a.desktop;b.desktop;" gives two ids, and the closing semicolon adds none.
    for (size_t start = 0; start < list.size();) {
      size_t end = list.find(';', start);
      if (end == std::string::npos) end = list.size();
      std::string id = trim(list.substr(start, end - start));
      if (!id.empty()) ids.push_back(id);
      start = end + 1;
    }
  }
  return ids;
}

std::optional<stdfs::path> desktop_file(const std::string& id) {
  std::error_code ec;
  for (const auto& dir : data_dirs()) {
    auto p = dir / "applications" / id;
    // The first folder that has the entry wins, so a user's own copy hides the system's entry of
    // the same id.
    if (stdfs::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}

// The program of the entry's Exec line: its first word, quotes removed.
std::optional<std::string> exec_program(const stdfs::path& entry) {
  std::ifstream in(entry);
  bool in_entry = false;
  for (std::string line; std::getline(in, line);) {
    line = trim(line);
    if (!line.empty() && line[0] == '[') {
      // Other groups, such as those of desktop actions, can have Exec lines too; only the main
      // group's line names the program.
      in_entry = line == "[Desktop Entry]";
      continue;
    }
    if (!in_entry || line.rfind("Exec=", 0) != 0) continue;
    std::string cmd = trim(line.substr(5));
    std::string word;
    if (!cmd.empty() && cmd[0] == '"') {
      for (size_t i = 1; i < cmd.size() && cmd[i] != '"'; ++i) {
        // Inside quotes a backslash makes the next character literal, so an escaped quote does not
        // end the word. A line such as "/opt/my app/run" %f, quoted this way, gives /opt/my
        // app/run.
        if (cmd[i] == '\\' && i + 1 < cmd.size()) ++i;
        word += cmd[i];
      }
    } else {
      word = cmd.substr(0, cmd.find_first_of(" \t"));
    }
    // The first Exec line settles the matter: an empty one ends the search here, and
    // program_of_ids moves on to the next id.
    if (word.empty()) return std::nullopt;
    return word;
  }
  return std::nullopt;
}

std::optional<std::string> resolve_program(const std::string& program) {
  if (program.find('/') != std::string::npos) {
    // An absolute path is returned without a look at the disk; a relative one is refused, as there
    // is no folder to take it from.
    if (stdfs::path(program).is_absolute()) return program;
    return std::nullopt;
  }
  for (const auto& dir : split_dirs(env_or("PATH", "/usr/bin:/bin"))) {
    auto p = dir / program;
    if (::access(p.c_str(), X_OK) == 0) return p.string();
  }
  return std::nullopt;
}

std::optional<std::string> program_of_ids(const std::vector<std::string>& ids) {
  // An id whose entry is missing, has no command or names a program not found in PATH is skipped,
  // so a leftover id does not hide a usable one after it.
  for (const auto& id : ids) {
    auto entry = desktop_file(id);
    if (!entry) continue;
    auto program = exec_program(*entry);
    if (!program) continue;
    if (auto path = resolve_program(*program)) return path;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> associated_program(std::string_view extension) {
  auto type = mime_type_of(extension);
  if (!type) return std::nullopt;
  Paths lists;
  for (const auto& d : config_dirs()) lists.push_back(d / "mimeapps.list");
  for (const auto& d : data_dirs()) lists.push_back(d / "applications" / "mimeapps.list");
  // The section is the outer loop, so a default in the last list still comes before an added
  // association in the first.
  for (const char* section : {"Default Applications", "Added Associations"}) {
    for (const auto& list : lists) {
      if (auto program = program_of_ids(listed_ids(list, section, *type))) return program;
    }
  }
  // The cache is consulted only when no list led to a program.
  for (const auto& d : data_dirs()) {
    if (auto program = program_of_ids(listed_ids(d / "applications" / "mimeinfo.cache", "MIME Cache", *type))) {
      return program;
    }
  }
  return std::nullopt;
}

}  // namespace platform::proc
