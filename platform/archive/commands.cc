/*
 * Runs a parsed command against its archive. run_command resolves the archive's name and picks the
 * command; list, test, extract and print walk the archive through each_entry, which selects
 * entries and calls back while the reader stands at each one, and the last two read data through
 * copy_entry. a, u and d go to update_archive. In a walk, trouble with one entry is written to the
 * output and the next entry follows, whereas a damaged archive ends the walk and its code wins
 * over the others.
 */
#include "platform/archive/commands.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "platform/archive/archive_update.h"
#include "platform/archive/archiver.h"
#include "platform/archive/command_output.h"
#include "platform/archive/crc16.h"
#include "platform/archive/entry_name.h"
#include "platform/archive/lha_reader.h"
#include "platform/archive/target_folder.h"
#include "platform/fs/paths.h"

namespace platform::archive {
namespace {

namespace fsys = std::filesystem;

// The archive's native path; ".lzh" is added to a name without an
// extension that does not exist as given.
std::optional<fsys::path> archive_path(const std::string& name) {
  auto p = fs::to_native(name);
  if (!p) return std::nullopt;
  std::error_code ec;
  // "backup" becomes "backup.lzh" unless something named "backup" exists; "backup.old" is left
  // alone. An error while looking counts as not existing.
  if (!p->has_extension() && !fsys::exists(*p, ec)) *p += ".lzh";
  return p;
}

std::string stamp(std::time_t t) {
  struct tm tmv;
  localtime_r(&t, &tmv);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tmv);
  return buf;
}

std::string ratio(uint64_t packed, uint64_t size) {
  char buf[16];
  // An empty entry shows 0.0%, which avoids a division by zero; 50 bytes packed from 200 show as
  // 25.0%.
  std::snprintf(buf, sizeof buf, "%5.1f%%", size ? 100.0 * static_cast<double>(packed) / static_cast<double>(size) : 0.0);
  return buf;
}

// The entries of an archive that the command's patterns select, in order;
// the reader stands at each when `visit` runs. Returns the archive's
// damage as an error code (after reporting it), else kOk.
template <typename Visit>
int each_entry(const Command& cmd, const fsys::path& archive, std::string& out, Visit visit) {
  LhaReader r(archive);
  if (!r.is_open()) return fail(out, kErrorArchiveOpen, "cannot open the archive");
  EntryHeader h;
  while (r.next(h)) {
    auto comps = safe_components(h.path);
    // An entry whose name is unsafe has no components to match, so it is visited whatever the
    // patterns say, and the visitor decides what to do with it.
    if (comps && !matches_any(cmd.patterns, *comps)) continue;
    visit(r, h, comps);
  }
  // Damage may show only after earlier entries were visited, so what a visitor did for them has
  // already happened.
  if (!r.error().empty()) return fail(out, kErrorArchiveDamaged, r.error());
  return kOk;
}

using Components = std::optional<std::vector<std::string>>;

std::string name_of(const EntryHeader& h, const Components& comps) { return comps ? shown_name(*comps) : h.path; }

int list(const Command& cmd, const fsys::path& archive, std::string& out) {
  // Rows are gathered apart, so a damaged archive yields its error line and no half table.
  std::string rows;
  uint64_t total = 0, total_packed = 0;
  int count = 0;
  int r = each_entry(cmd, archive, out, [&](LhaReader&, const EntryHeader& h, const Components& comps) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%10llu %9llu %s %s %s  %04X  %s%s", static_cast<unsigned long long>(h.size),
                  static_cast<unsigned long long>(h.packed), ratio(h.packed, h.size).c_str(), stamp(h.mtime).c_str(),
                  h.method.c_str(), h.crc, name_of(h, comps).c_str(), h.is_folder ? "\\" : "");
    out_line(rows, buf);
    total += h.size;
    total_packed += h.packed;
    ++count;
  });
  if (r != kOk) return r;
  out_line(out, "  Original    Packed  Ratio  Date       Time     Method CRC   Name");
  out_line(out, "---------- --------- ------ ---------- -------- ------ ----- ----------------");
  out += rows;
  out_line(out, "---------- --------- ------ ---------- -------- ------ ----- ----------------");
  char buf[128];
  std::snprintf(buf, sizeof buf, "%10llu %9llu %s  %d files", static_cast<unsigned long long>(total),
                static_cast<unsigned long long>(total_packed), ratio(total_packed, total).c_str(), count);
  out_line(out, buf);
  return kOk;
}

int test(const Command& cmd, const fsys::path& archive, std::string& out) {
  int result = kOk;
  int r = each_entry(cmd, archive, out, [&](LhaReader& reader, const EntryHeader& h, const Components& comps) {
    if (h.is_folder || h.is_link) return;
    bool ok = reader.check();
    out_line(out, (ok ? "Tested: " : "Error: CRC or data error: ") + name_of(h, comps));
    if (!ok) result = kErrorBadData;
  });
  return r != kOk ? r : result;
}

// Passes the current entry's data to `sink`; false on a short or damaged
// read or when the sink refuses.
template <typename Sink>
bool copy_entry(LhaReader& r, const EntryHeader& h, Sink sink) {
  // One 64 KiB buffer per thread serves every entry, so a sink must use the bytes before it
  // returns.
  static thread_local std::string buf(1 << 16, '\0');
  uint64_t total = 0;
  uint16_t crc = 0;
  for (size_t n; (n = r.read(buf.data(), buf.size())) > 0;) {
    crc = crc16(crc, buf.data(), n);
    total += n;
    if (!sink(buf.data(), n)) return false;
  }
  // The sink has had the bytes by now, so on false the caller has to undo what it took: extract
  // leaves its file uncommitted and print cuts its text back.
  return total == h.size && crc == h.crc;
}

int extract(const Command& cmd, const fsys::path& archive, std::string& out) {
  auto target_path = fs::to_native(cmd.folder.empty() ? std::string(".") : cmd.folder);
  if (!target_path) return fail(out, kErrorFolder, "no such folder: " + cmd.folder);
  TargetFolder target(*target_path);
  if (!target.is_open()) return fail(out, kErrorFolder, "cannot use the folder: " + cmd.folder);
  // e, or x with -x0, drops the folders: docs/a.txt is written as a.txt, and folder entries are
  // skipped.
  bool keep_folders = cmd.command == 'x' && cmd.value('x', 1) != 0;
  int result = kOk;
  int done = 0;
  int r = each_entry(cmd, archive, out, [&](LhaReader& reader, const EntryHeader& h, const Components& comps) {
    // result keeps the latest failure, not the first, and later entries are still extracted.
    if (!comps || h.is_link) {
      out_line(out, "Error: refused (unsafe name or link): " + h.path);
      result = kErrorUnsafeName;
      return;
    }
    std::string name = shown_name(*comps);
    if (h.is_folder) {
      if (keep_folders && !target.make_folders(*comps)) {
        out_line(out, "Error: cannot make the folder: " + name);
        result = kErrorFileWrite;
      }
      return;
    }
    if (!reader.method_known()) {
      out_line(out, "Error: unknown method " + h.method + ": " + name);
      result = kErrorBadData;
      return;
    }
    std::vector<std::string> place = keep_folders ? *comps : std::vector<std::string>{comps->back()};
    auto file = target.create_file(place);
    if (!file) {
      out_line(out, "Error: cannot write: " + name);
      result = kErrorFileWrite;
      return;
    }
    // Tells a refused write from bad data, since copy_entry returns false for both.
    bool written = true;
    bool ok = copy_entry(reader, h, [&](const char* data, size_t n) { return written = file->file().write(data, n); });
    // Only a whole, checked file takes its name; anything else leaves nothing.
    if (!ok) {
      out_line(out, written ? "Error: CRC or data error: " + name : "Error: cannot write: " + name);
      result = written ? kErrorBadData : kErrorFileWrite;
      return;
    }
    set_file_time(file->file().fd(), h.mtime);
    if (!file->keep_mode() || !file->file().commit()) {
      out_line(out, "Error: cannot write: " + name);
      result = kErrorFileWrite;
      return;
    }
    out_line(out, "Extracted: " + name);
    ++done;
  });
  if (r != kOk) return r;
  // done counts files only. Without patterns, an archive with nothing to extract is a success.
  if (result == kOk && done == 0 && !cmd.patterns.empty()) return fail(out, kErrorNoFiles, "no entry matched");
  return result;
}

// p: the data of the selected files into the output text, each under a
// line with its name when more than one is printed.
int print(const Command& cmd, const fsys::path& archive, std::string& out, size_t keep) {
  // The first walk counts the files, since the name lines depend on whether there are several; it
  // also finds archive damage before any data is printed.
  int files = 0;
  int r = each_entry(cmd, archive, out, [&](LhaReader&, const EntryHeader& h, const Components&) {
    if (!h.is_folder && !h.is_link) ++files;
  });
  if (r != kOk) return r;
  int result = kOk;
  r = each_entry(cmd, archive, out, [&](LhaReader& reader, const EntryHeader& h, const Components& comps) {
    if (h.is_folder || h.is_link) return;
    if (files > 1) out_line(out, "::::::::  " + name_of(h, comps));
    // Nothing beyond what the caller's output can show is held; a bad
    // entry's data is taken back.
    size_t mark = out.size();
    bool ok = reader.method_known() && copy_entry(reader, h, [&](const char* d, size_t n) {
                // With keep 100 and 90 bytes in out, a piece of 50 adds 10 and later pieces none;
                // the sink still says true, so that the CRC covers the whole entry.
                if (out.size() < keep) out.append(d, std::min(n, keep - out.size()));
                return true;
              });
    if (!ok) {
      // mark lies after the name line, so that line stays above the error.
      out.resize(mark);
      out_line(out, "Error: CRC or data error: " + name_of(h, comps));
      result = kErrorBadData;
      return;
    }
  });
  if (r != kOk) return r;
  if (files == 0) return fail(out, kErrorNoFiles, "no entry matched");
  return result;
}

}  // namespace

int run_command(const Command& cmd, std::string& out, size_t keep) {
  for (char s : ignored_switches(cmd))
    out_line(out, std::string("Note: switch -") + s + " is not supported here and changes nothing");
  auto archive = archive_path(cmd.archive);
  if (!archive) return fail(out, kErrorArchiveOpen, "no such drive or folder: " + cmd.archive);
  switch (cmd.command) {
    case 'l':
    case 'v':
      return list(cmd, *archive, out);
    case 't':
      return test(cmd, *archive, out);
    case 'x':
    case 'e':
      return extract(cmd, *archive, out);
    case 'p':
      return print(cmd, *archive, out, keep);
    case 'a':
    case 'u':
    case 'd':
      return update_archive(cmd, *archive, out);
  }
  // Not reached with a letter parse_command lets through; a Command filled in by hand may hold
  // another.
  return kErrorCommand;
}

}  // namespace platform::archive
