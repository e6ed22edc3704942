/*
 * Gathers what goes into an archive from two sources: files on disk that match a command's
 * patterns, and the entries an existing archive holds. For the first, each pattern is split into
 * literal folders and a last name, and only that name is matched as a glob in the folder reached,
 * or below it too when recursing. Both sources append to the caller's vector as they go, so what
 * was gathered before a failure stays there.
 */
#include "platform/archive/new_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/archive/archiver.h"
#include "platform/archive/entry_name.h"
#include "platform/archive/lha_reader.h"
#include "platform/codepage/sjis.h"
#include "platform/fs/paths.h"

namespace platform::archive {
namespace {

namespace fsys = std::filesystem;
namespace cp = platform::codepage;

std::time_t mtime_of(const fsys::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 ? st.st_mtime : 0;
}

// Splits a pattern into its folder components and the last name.
void split_pattern(const std::string& pattern, std::vector<std::string>& folders, std::string& name) {
  size_t start = 0;
  // Steps by whole characters, because the second byte of a two-byte Shift-JIS character can equal
  // the backslash. Empty and "." parts are dropped: "/a/./b*" gives the folder "a" and the name
  // "b*".
  for (size_t pos = 0; pos < pattern.size(); pos += cp::char_length(pattern, pos)) {
    if (pattern[pos] == '\\' || pattern[pos] == '/') {
      std::string part = pattern.substr(start, pos - start);
      if (!part.empty() && part != ".") folders.push_back(part);
      start = pos + 1;
    }
  }
  name = pattern.substr(start);
}

void walk(const fsys::path& dir, std::vector<std::string>& prefix, const std::string& glob_name, bool recurse,
          std::vector<NewFile>& found) {
  std::error_code ec;
  std::vector<fsys::directory_entry> entries;
  // A folder that cannot be read ends the loop without an error, so it adds fewer files or none.
  for (fsys::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  // Directory order is unspecified; sorting makes the order of the files found repeatable.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  for (const auto& e : entries) {
    std::string name = e.path().filename().string();
    if (e.is_symlink(ec)) continue;  // links are neither stored nor followed
    if (e.is_regular_file(ec) && glob(glob_name, name)) {
      NewFile f;
      f.components = prefix;
      f.components.push_back(name);
      f.native = e.path();
      f.mtime = mtime_of(e.path());
      found.push_back(std::move(f));
    } else if (recurse && e.is_directory(ec)) {
      // The one prefix vector serves the whole recursion, so the pop must match this push or later
      // siblings would get a wrong stored path.
      prefix.push_back(name);
      walk(e.path(), prefix, glob_name, recurse, found);
      prefix.pop_back();
    }
  }
}

}  // namespace

int collect_files(const Command& cmd, std::vector<NewFile>& found, std::string& error) {
  if (cmd.patterns.empty()) {
    error = "no files named";
    return kErrorNoFiles;
  }
  auto base = fs::to_native(cmd.folder.empty() ? std::string(".") : cmd.folder);
  std::error_code ec;
  if (!base || !fsys::is_directory(*base, ec)) {
    error = "no such folder: " + cmd.folder;
    return kErrorFolder;
  }
  bool recurse = cmd.value('r', 0) != 0;
  for (const auto& pattern : cmd.patterns) {
    std::vector<std::string> folders;
    std::string name;
    split_pattern(pattern, folders, name);
    // Must come before the folders are joined to the base, since ".." would climb out of it.
    if (std::any_of(folders.begin(), folders.end(), [](const std::string& f) { return f == ".." || f.find(':') != std::string::npos; })) {
      error = "names outside the base folder: " + pattern;
      return kErrorCommand;
    }
    fsys::path dir = *base;
    for (const auto& f : folders) dir /= f;
    std::vector<std::string> prefix = folders;
    walk(dir, prefix, name, recurse, found);
  }
  if (cmd.value('x', 1) == 0)
    for (auto& f : found) f.components = {f.components.back()};
  if (found.empty()) {
    error = "no files matched";
    return kErrorNoFiles;
  }
  return kOk;
}

bool read_kept(int archive, std::vector<KeptEntry>& entries, uint64_t& start, std::string& error) {
  LhaReader r(archive);
  if (!r.is_open()) {
    error = "cannot open the archive";
    return false;
  }
  start = r.start();
  EntryHeader h;
  while (r.next(h)) {
    KeptEntry e;
    auto comps = safe_components(h.path);
    e.name = comps ? shown_name(*comps) : h.path;
    // Entries are kept as they are stored: one whose data t would find
    // damaged must not pass into a new archive as if whole. A method
    // this reader does not know cannot be checked, only kept.
    if (!h.is_folder && !h.is_link && r.method_known() && !r.check()) {
      error = "CRC or data error: " + e.name;
      return false;
    }
    e.mtime = h.mtime;
    // Header levels 0 and 1 store MS-DOS times, which count in steps of two seconds.
    e.time_step = h.level < 2 ? 2 : 1;
    e.is_folder = h.is_folder;
    e.offset = h.offset;
    // Spans header and packed data: offset 100, data at 140 and 60 packed bytes give 140 + 60 -
    // 100 = 100.
    e.length = h.data_offset + h.packed - h.offset;
    entries.push_back(std::move(e));
  }
  // The loop ends alike at the archive's end and at a failure; only the error text tells them
  // apart.
  error = r.error();
  return error.empty();
}

}  // namespace platform::archive
