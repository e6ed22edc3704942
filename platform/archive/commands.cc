#include "platform/archive/commands.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "platform/archive/archiver.h"
#include "platform/archive/crc16.h"
#include "platform/archive/entry_name.h"
#include "platform/archive/lha_reader.h"
#include "platform/archive/lha_writer.h"
#include "platform/archive/new_files.h"
#include "platform/archive/target_folder.h"
#include "platform/fs/paths.h"

namespace platform::archive {
namespace {

namespace fsys = std::filesystem;

void line(std::string& out, const std::string& text) {
  out += text;
  out += "\r\n";
}

// The archive's native path; ".lzh" is added to a name without an
// extension that does not exist as given.
std::optional<fsys::path> archive_path(const std::string& name) {
  auto p = fs::to_native(name);
  if (!p) return std::nullopt;
  std::error_code ec;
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
  std::snprintf(buf, sizeof buf, "%5.1f%%", size ? 100.0 * static_cast<double>(packed) / static_cast<double>(size) : 0.0);
  return buf;
}

int list(const Command& cmd, const fsys::path& archive, std::string& out) {
  LhaReader r(archive);
  if (!r.is_open()) return line(out, "Error: cannot open the archive"), kErrorArchiveOpen;
  line(out, "  Original    Packed  Ratio  Date       Time     Method CRC   Name");
  line(out, "---------- --------- ------ ---------- -------- ------ ----- ----------------");
  uint64_t total = 0, total_packed = 0;
  int count = 0;
  EntryHeader h;
  while (r.next(h)) {
    auto comps = safe_components(h.path);
    std::string name = comps ? shown_name(*comps) : h.path;
    if (comps && !matches_any(cmd.patterns, *comps)) continue;
    char buf[512];
    std::snprintf(buf, sizeof buf, "%10llu %9llu %s %s %s  %04X  %s%s", static_cast<unsigned long long>(h.size),
                  static_cast<unsigned long long>(h.packed), ratio(h.packed, h.size).c_str(), stamp(h.mtime).c_str(),
                  h.method.c_str(), h.crc, name.c_str(), h.is_folder ? "\\" : "");
    line(out, buf);
    total += h.size;
    total_packed += h.packed;
    ++count;
  }
  line(out, "---------- --------- ------ ---------- -------- ------ ----- ----------------");
  char buf[128];
  std::snprintf(buf, sizeof buf, "%10llu %9llu %s  %d files", static_cast<unsigned long long>(total),
                static_cast<unsigned long long>(total_packed), ratio(total_packed, total).c_str(), count);
  line(out, buf);
  return kOk;
}

int test(const Command& cmd, const fsys::path& archive, std::string& out) {
  LhaReader r(archive);
  if (!r.is_open()) return line(out, "Error: cannot open the archive"), kErrorArchiveOpen;
  int result = kOk;
  EntryHeader h;
  while (r.next(h)) {
    auto comps = safe_components(h.path);
    if (comps && !matches_any(cmd.patterns, *comps)) continue;
    std::string name = comps ? shown_name(*comps) : h.path;
    if (h.is_folder || h.is_link) continue;
    bool ok = r.method_known() && r.check();
    line(out, (ok ? "Tested: " : "Error: CRC or data error: ") + name);
    if (!ok) result = kErrorBadData;
  }
  return result;
}

// Writes the current entry's data to `fd`; false on a short or damaged read.
bool copy_entry(LhaReader& r, const EntryHeader& h, int fd) {
  static thread_local std::string buf(1 << 16, '\0');
  uint64_t total = 0;
  uint16_t crc = 0;
  for (;;) {
    size_t n = r.read(buf.data(), buf.size());
    if (n == 0) break;
    crc = crc16(crc, buf.data(), n);
    total += n;
    for (size_t off = 0; off < n;) {
      ssize_t w = ::write(fd, buf.data() + off, n - off);
      if (w <= 0) return false;
      off += static_cast<size_t>(w);
    }
  }
  return total == h.size && crc == h.crc;
}

int extract(const Command& cmd, const fsys::path& archive, std::string& out) {
  LhaReader r(archive);
  if (!r.is_open()) return line(out, "Error: cannot open the archive"), kErrorArchiveOpen;
  auto target_path = fs::to_native(cmd.folder.empty() ? std::string(".") : cmd.folder);
  if (!target_path) return line(out, "Error: no such folder: " + cmd.folder), kErrorFolder;
  TargetFolder target(*target_path);
  if (!target.is_open()) return line(out, "Error: cannot use the folder: " + cmd.folder), kErrorFolder;
  bool keep_folders = cmd.command == 'x' && cmd.value('x', 1) != 0;
  int result = kOk;
  int done = 0;
  EntryHeader h;
  while (r.next(h)) {
    auto comps = safe_components(h.path);
    if (!comps || h.is_link) {
      line(out, "Error: refused (unsafe name or link): " + h.path);
      result = kErrorUnsafeName;
      continue;
    }
    if (!matches_any(cmd.patterns, *comps)) continue;
    std::string name = shown_name(*comps);
    if (h.is_folder) {
      if (keep_folders && !target.make_folders(*comps)) {
        line(out, "Error: cannot make the folder: " + name);
        result = kErrorFileWrite;
      }
      continue;
    }
    if (!r.method_known()) {
      line(out, "Error: unknown method " + h.method + ": " + name);
      result = kErrorBadData;
      continue;
    }
    std::vector<std::string> place = keep_folders ? *comps : std::vector<std::string>{comps->back()};
    int fd = target.create_file(place);
    if (fd < 0) {
      line(out, "Error: cannot write: " + name);
      result = kErrorFileWrite;
      continue;
    }
    bool ok = copy_entry(r, h, fd);
    set_file_time(fd, h.mtime);
    ::close(fd);
    if (!ok) {
      line(out, "Error: CRC or data error: " + name);
      result = kErrorBadData;
      continue;
    }
    line(out, "Extracted: " + name);
    ++done;
  }
  if (result == kOk && done == 0 && !cmd.patterns.empty()) {
    line(out, "Error: no entry matched");
    result = kErrorNoFiles;
  }
  return result;
}

int add(const Command& cmd, const fsys::path& archive, std::string& out) {
  std::vector<ArchivedFile> files;
  std::error_code ec;
  if (fsys::exists(archive, ec)) {
    std::string error;
    if (!read_all(archive, files, error)) return line(out, "Error: " + error), kErrorArchiveOpen;
  }
  std::vector<NewFile> found;
  std::string error;
  int r = collect_files(cmd, found, error);
  if (r != kOk) return line(out, "Error: " + error), r;
  Method method = cmd.value('z', 0) ? Method::Store : Method::Lh5;
  for (auto& f : found) {
    ArchivedFile a;
    a.components = std::move(f.components);
    if (!read_file(f.native, a.data)) return line(out, "Error: cannot read " + f.native.string()), kErrorFileRead;
    // The headers hold 32-bit sizes.
    if (a.data.size() > 0xFFFFFFFFu) return line(out, "Error: too large for an archive: " + f.native.string()), kErrorFileRead;
    a.mtime = f.mtime;
    a.method = method;
    a.is_new = true;
    merge_file(files, std::move(a));
  }
  std::string bytes;
  for (const auto& f : files) {
    NewEntry e;
    e.folders.assign(f.components.begin(), f.components.end() - 1);
    e.name = f.components.back();
    e.data = f.data;
    e.mtime = f.mtime;
    e.method = f.method;
    Written w = write_entry(bytes, e);
    if (f.is_new) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "  %zu -> %u (%s)", f.data.size(), w.packed, w.method.c_str());
      line(out, "Added: " + shown_name(f.components) + buf);
    }
  }
  write_end(bytes);
  if (!replace_file(archive, bytes)) return line(out, "Error: cannot write the archive"), kErrorArchiveWrite;
  return kOk;
}

}  // namespace

int run_command(const Command& cmd, std::string& out) {
  auto archive = archive_path(cmd.archive);
  if (!archive) return line(out, "Error: no such drive or folder: " + cmd.archive), kErrorArchiveOpen;
  switch (cmd.command) {
    case 'l':
    case 'v':
      return list(cmd, *archive, out);
    case 't':
      return test(cmd, *archive, out);
    case 'x':
    case 'e':
      return extract(cmd, *archive, out);
    case 'a':
      return add(cmd, *archive, out);
  }
  return kErrorCommand;
}

}  // namespace platform::archive
