// ZipPackage on libzip.
#include "platform/sheet/zip_package.h"

#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/sheet/sheet_error.h"

namespace platform::sheet {
namespace {

[[noreturn]] void fail(const std::string& what) { throw SheetError(what); }

}  // namespace

ZipPackage::ZipPackage(std::string bytes) : m_bytes(std::move(bytes)) {
  zip_error_t error;
  zip_error_init(&error);
  // The last 0 leaves the buffer with us: libzip neither copies nor frees it, so m_bytes must stay
  // unaltered while the archive is open.
  zip_source_t* src = zip_source_buffer_create(m_bytes.data(), m_bytes.size(), 0, &error);
  if (src) m_archive = zip_open_from_source(src, ZIP_RDONLY, &error);
  if (!m_archive) {
    // A successful open takes over the source; after a failed one it is still ours to free.
    if (src) zip_source_free(src);
    zip_error_fini(&error);
    fail("ブック形式のファイルではありません。");
  }
  zip_error_fini(&error);
  zip_int64_t n = zip_get_num_entries(m_archive, 0);
  for (zip_int64_t i = 0; i < n; ++i)
    if (const char* name = zip_get_name(m_archive, static_cast<zip_uint64_t>(i), 0)) m_order.emplace_back(name);
}

ZipPackage::~ZipPackage() {
  // This runs before the members are destroyed, so the archive is closed while m_bytes still
  // exists.
  if (m_archive) zip_discard(m_archive);
}

bool ZipPackage::has(const std::string& name) const {
  return m_changed.count(name) || zip_name_locate(m_archive, name.c_str(), 0) >= 0;
}

std::string ZipPackage::read(const std::string& name) const {
  // Changed entries are served from memory and do not count towards m_inflated.
  if (auto it = m_changed.find(name); it != m_changed.end()) return it->second;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(m_archive, name.c_str(), 0, &st) != 0) fail("ブックに部品[" + name + "]がありません。");
  const std::string too_large = "ブックの部品[" + name + "]が大きすぎます。";
  // The declared size is checked before anything is allocated, the bytes
  // that really come out while they come.
  if (st.size > kMaxPartBytes || m_inflated + st.size > kMaxInflatedBytes) fail(too_large);
  zip_file_t* f = zip_fopen(m_archive, name.c_str(), 0);
  if (!f) fail("ブックの部品[" + name + "]を読めません。");
  std::string data;
  data.reserve(static_cast<size_t>(st.size));
  char chunk[65536];
  zip_int64_t got = 0;
  while ((got = zip_fread(f, chunk, sizeof chunk)) > 0) {
    data.append(chunk, static_cast<size_t>(got));
    // An entry that yields more than it declared is dropped within one chunk of the excess; the
    // size comparison below then rejects it, as it does one that ends early.
    if (data.size() > st.size) break;
  }
  zip_fclose(f);
  if (got < 0 || data.size() != st.size) fail("ブックの部品[" + name + "]を読めません。");
  // Each read of an original entry inflates it again and counts again: reading a 10 MB part twice
  // adds 20 MB towards the limit.
  m_inflated += data.size();
  return data;
}

void ZipPackage::write(const std::string& name, std::string data) {
  // Asked before the insert below, because has() also looks in m_changed: the other way round, a
  // new name would not get into m_order and save() would leave it out.
  if (!has(name)) m_order.push_back(name);
  m_changed[name] = std::move(data);
}

void ZipPackage::remove(const std::string& name) {
  m_changed.erase(name);
  m_order.erase(std::remove(m_order.begin(), m_order.end(), name), m_order.end());
}

std::vector<std::string> ZipPackage::names() const { return m_order; }

void ZipPackage::save(const std::string& native_path) const {
  std::filesystem::path target(native_path);
  std::string temp = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  // mkstemp replaces the X's inside `temp` itself, so the steps below use the finished name. For
  // /a/b.xlsx it has the form /a/.b.xlsx.XXXXXX.
  int fd = mkstemp(temp.data());
  if (fd < 0) fail("ファイル[" + native_path + "]を作れません。");
  // libzip writes its own file beside the name and renames it into place;
  // the name only has to be ours.
  close(fd);
  std::remove(temp.c_str());
  int err = 0;
  zip_t* out = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!out) {
    std::remove(temp.c_str());
    fail("ファイル[" + native_path + "]を作れません。");
  }
  bool ok = true;
  for (const auto& name : m_order) {
    zip_source_t* src = nullptr;
    if (auto it = m_changed.find(name); it != m_changed.end()) {
      // The data is not copied, and libzip reads it only in zip_close, so m_changed must not
      // change until then.
      src = zip_source_buffer(out, it->second.data(), it->second.size(), 0);
    } else {
      zip_int64_t idx = zip_name_locate(m_archive, name.c_str(), 0);
      src = zip_source_zip(out, m_archive, static_cast<zip_uint64_t>(idx), 0, 0, -1);
    }
    zip_int64_t added = src ? zip_file_add(out, name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
    if (added < 0) {
      // zip_file_add takes over the source only when it succeeds.
      if (src) zip_source_free(src);
      ok = false;
      break;
    }
    // Only changed entries get a compression setting; giving one to the others could make libzip
    // pack them anew.
    if (m_changed.count(name)) zip_set_file_compression(out, static_cast<zip_uint64_t>(added), ZIP_CM_DEFLATE, 6);
  }
  // zip_close does the actual writing. When an entry could not be added it is skipped, and the
  // archive is discarded unwritten.
  if (!ok || zip_close(out) != 0) {
    if (!ok) zip_discard(out);
    std::remove(temp.c_str());
    fail("ファイル[" + native_path + "]を保存出来ません。");
  }
  // Being in the same folder keeps both names on one file system, which rename needs to replace
  // the target in one step.
  if (std::rename(temp.c_str(), native_path.c_str()) != 0) {
    std::remove(temp.c_str());
    fail("ファイル[" + native_path + "]を保存出来ません。");
  }
}

}  // namespace platform::sheet
