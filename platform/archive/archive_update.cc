#include "platform/archive/archive_update.h"

#include <cstdio>

#include "platform/archive/archiver.h"
#include "platform/archive/command_output.h"
#include "platform/archive/entry_name.h"
#include "platform/archive/new_files.h"
#include "platform/codepage/sjis.h"

namespace platform::archive {
namespace {

namespace fsys = std::filesystem;
namespace cp = platform::codepage;

// One entry of the archive being written: kept as stored, or a new file.
struct Slot {
  KeptEntry kept;
  const NewFile* file = nullptr;
};

Slot* find(std::vector<Slot>& slots, const std::string& name) {
  for (auto& s : slots)
    if (!s.kept.is_folder && cp::equal_ignore_case(s.kept.name, name)) return &s;
  return nullptr;
}

// a and u: new files take the place of entries of the same name (case
// ignored) or go to the end.
int add_files(const Command& cmd, std::vector<Slot>& slots, const std::vector<NewFile>& found, std::string& out) {
  int changed = 0;
  for (const auto& f : found) {
    std::string name = shown_name(f.components);
    Slot* s = find(slots, name);
    // Old headers keep MS-DOS times, even seconds only.
    if (cmd.command == 'u' && s && !s->file && s->kept.mtime + s->kept.time_step > f.mtime) {
      out_line(out, "Not newer: " + name);
      continue;
    }
    if (!s) {
      slots.emplace_back();
      s = &slots.back();
      s->kept.name = name;
    }
    s->file = &f;
    ++changed;
  }
  return changed;
}

int delete_entries(const Command& cmd, std::vector<Slot>& slots, std::string& out) {
  std::vector<Slot> left;
  int deleted = 0;
  for (auto& s : slots) {
    std::vector<std::string> comps;
    for (size_t pos = 0, start = 0;; pos += cp::char_length(s.kept.name, pos)) {
      if (pos >= s.kept.name.size() || s.kept.name[pos] == '\\') {
        comps.push_back(s.kept.name.substr(start, pos - start));
        start = pos + 1;
        if (pos >= s.kept.name.size()) break;
      }
    }
    if (matches_any(cmd.patterns, comps)) {
      out_line(out, "Deleted: " + s.kept.name + (s.kept.is_folder ? "\\" : ""));
      ++deleted;
    } else {
      left.push_back(std::move(s));
    }
  }
  slots = std::move(left);
  return deleted;
}

}  // namespace

int update_archive(const Command& cmd, const fsys::path& archive, std::string& out) {
  std::vector<KeptEntry> kept;
  std::error_code ec;
  bool exists = fsys::exists(archive, ec);
  std::string error;
  if (exists && !read_kept(archive, kept, error)) return fail(out, kErrorArchiveDamaged, error);
  if (!exists && cmd.command == 'd') return fail(out, kErrorArchiveOpen, "cannot open the archive");
  std::vector<Slot> slots;
  for (auto& k : kept) slots.push_back(Slot{std::move(k), nullptr});

  std::vector<NewFile> found;
  if (cmd.command == 'd') {
    if (cmd.patterns.empty()) return fail(out, kErrorNoFiles, "no files named");
    if (delete_entries(cmd, slots, out) == 0) return fail(out, kErrorNoFiles, "no entry matched");
  } else {
    int r = collect_files(cmd, found, error);
    if (r != kOk) return fail(out, r, error);
    if (add_files(cmd, slots, found, out) == 0) return kOk;
  }

  Method method = cmd.value('z', 0) ? Method::Store : Method::Lh5;
  std::string bytes, data;
  for (const auto& s : slots) {
    if (!s.file) {
      bytes += s.kept.stored;
      continue;
    }
    const NewFile& f = *s.file;
    if (!read_file(f.native, data)) return fail(out, kErrorFileRead, "cannot read " + f.native.string());
    // The headers hold 32-bit sizes.
    if (data.size() > 0xFFFFFFFFu) return fail(out, kErrorFileRead, "too large for an archive: " + f.native.string());
    NewEntry e;
    e.folders.assign(f.components.begin(), f.components.end() - 1);
    e.name = f.components.back();
    e.data = data;
    e.mtime = f.mtime;
    e.method = method;
    Written w = write_entry(bytes, e);
    char buf[64];
    std::snprintf(buf, sizeof buf, "  %zu -> %u (%s)", data.size(), w.packed, w.method.c_str());
    out_line(out, "Added: " + s.kept.name + buf);
  }
  write_end(bytes);
  if (!replace_file(archive, bytes)) return fail(out, kErrorArchiveWrite, "cannot write the archive");
  return kOk;
}

}  // namespace platform::archive
