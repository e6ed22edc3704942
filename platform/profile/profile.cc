// Private profiles on INI files, and the platform's buffer-style calls.
#include "platform/profile/profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/codepage/sjis.h"
#include "platform/fs/paths.h"
#include "platform/proc/last_error.h"
#include "platform/profile/ini_document.h"
#include "platform/profile/win_ini.h"

namespace platform::profile {
namespace {

namespace cp = platform::codepage;

// An open profile file held under a lock for one call.
class LockedFile {
 public:
  // Opening for write creates the file but must not truncate it, because the old text is still to
  // be read and other writers may be at work until the lock is granted. A failure at either step
  // leaves m_fd at -1, so callers test ok() before they read or rewrite.
  LockedFile(const std::filesystem::path& path, bool for_write) {
    m_fd = ::open(path.c_str(), for_write ? (O_RDWR | O_CREAT | O_CLOEXEC) : (O_RDONLY | O_CLOEXEC), 0644);
    if (m_fd >= 0 && ::flock(m_fd, for_write ? LOCK_EX : LOCK_SH) != 0) {
      // The error is recorded before close(), which may change errno.
      platform::set_last_error_from_errno(errno);
      ::close(m_fd);
      m_fd = -1;
    } else if (m_fd < 0) {
      platform::set_last_error_from_errno(errno);
    }
  }
  ~LockedFile() {
    if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
  }
  // A copy would close the same descriptor twice, and the first close would end the other object's
  // use of the file.
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  bool ok() const { return m_fd >= 0; }

  // pread takes its own offset, so reading leaves the descriptor's file position alone.
  std::string read() const {
    std::string out;
    char chunk[8192];
    off_t at = 0;
    for (;;) {
      ssize_t n = ::pread(m_fd, chunk, sizeof chunk, at);
      if (n <= 0) break;
      out.append(chunk, static_cast<size_t>(n));
      at += n;
    }
    return out;
  }

  // Writes through the locked descriptor, not by renaming a new file into place: waiting processes
  // hold this same file open, and their lock would otherwise be on a replaced one. Emptying the
  // file first keeps the tail of a longer old text from staying behind.
  bool rewrite(const std::string& bytes) {
    if (::ftruncate(m_fd, 0) != 0) {
      platform::set_last_error_from_errno(errno);
      return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::pwrite(m_fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (n <= 0) {
        // A write of zero bytes sets no errno, so it is reported as a full disk.
        platform::set_last_error_from_errno(n < 0 ? errno : ENOSPC);
        return false;
      }
      done += static_cast<size_t>(n);
    }
    return true;
  }

 private:
  int m_fd = -1;
};

// A file that cannot be opened reads as an empty document, so lookups find nothing and callers
// fall back to their defaults; the last error is still set.
IniDocument load(const std::filesystem::path& path) {
  LockedFile f(path, false);
  return f.ok() ? IniDocument::parse(f.read()) : IniDocument();
}

// One lock covers the read, the change and the rewrite, so no other writer can slip in between.
// Text that comes out unchanged is not written, and that counts as success.
template <typename Change>
bool modify(const std::filesystem::path& path, Change change) {
  LockedFile f(path, true);
  if (!f.ok()) return false;
  std::string before = f.read();
  IniDocument doc = IniDocument::parse(before);
  change(doc);
  std::string after = doc.text();
  return after == before || f.rewrite(after);
}

std::string unquote(std::string_view v) {
  // The size test keeps a lone quote character as it is. Only the outer pair goes, and both ends
  // must match.
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
  return std::string(v);
}

// "C:X.INI", with no separator after the colon, is not a full path, so profile_path() puts it in
// the platform's folder like a bare name.
bool is_full_path(std::string_view name) {
  if (name.size() >= 2 && (name[0] == '\\' || name[0] == '/')) return true;  // root of a drive, or a network path
  return name.size() >= 3 && name[1] == ':' && (name[2] == '\\' || name[2] == '/');
}

// Copies a value into a caller's buffer without cutting a character.
DWORD copy_value(std::string_view v, char* buf, DWORD size) {
  // size is unsigned, so without this test size - 1 below would wrap to a huge limit.
  if (!buf || size == 0) return 0;
  size_t n = 0;
  while (n < v.size()) {
    size_t len = cp::char_length(v, n);
    // One byte stays reserved for the NUL. With size 5 and three double-byte characters, two fit
    // (4 bytes) and the third would need 6, so 4 is returned.
    if (n + len > size - 1) break;
    n += len;
  }
  std::memcpy(buf, v.data(), n);
  buf[n] = '\0';
  return static_cast<DWORD>(n);
}

// Copies a list of names, each NUL-terminated, plus the final NUL.
DWORD copy_list(const std::vector<std::string>& names, char* buf, DWORD size) {
  if (!buf || size == 0) return 0;
  std::string list;
  for (const auto& n : names) {
    list += n;
    list += '\0';
  }
  if (list.empty()) {
    buf[0] = '\0';
    // A reader walking the list expects two NULs at its end, even when it holds no names.
    if (size >= 2) buf[1] = '\0';
    return 0;
  }
  list += '\0';
  // For the names "ab" and "cd" the list takes 7 bytes. A buffer of 7 gets it whole and 6 is
  // returned; a buffer of 6 gets "ab", a NUL and "c", then two NULs, and 4 is returned.
  if (list.size() <= size) {
    std::memcpy(buf, list.data(), list.size());
    return static_cast<DWORD>(list.size() - 1);
  }
  if (size < 2) {
    buf[0] = '\0';
    return 0;
  }
  std::memcpy(buf, list.data(), size - 2);
  buf[size - 2] = '\0';
  buf[size - 1] = '\0';
  return size - 2;
}

std::string strip_trailing_blanks(const char* def) {
  std::string d = def ? def : "";
  while (!d.empty() && d.back() == ' ') d.pop_back();
  return d;
}

// Reads as far as the digits go: "12abc" gives 12, "0x1F" gives 1 * 16 + 15 = 31, and "-1" gives
// 4294967295. A leading zero alone does not mean octal, so "010" is 10. Values too large wrap
// modulo 2^32.
UINT parse_int(std::string_view v) {
  size_t i = 0;
  bool negative = false;
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
  unsigned base = 10;
  if (i + 1 < v.size() && v[i] == '0') {
    char b = static_cast<char>(v[i + 1] | 0x20);
    if (b == 'x') base = 16;
    if (b == 'o') base = 8;
    if (b == 'b') base = 2;
    if (base != 10) i += 2;
  }
  uint32_t value = 0;
  for (; i < v.size(); ++i) {
    unsigned c = static_cast<unsigned char>(v[i]);
    // Setting bit 0x20 folds letters to lower case; 99 is above every base, so any other character
    // ends the number.
    unsigned d = c >= '0' && c <= '9' ? c - '0' : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : 99;
    if (d >= base) break;
    value = value * base + d;
  }
  return negative ? static_cast<UINT>(0u - value) : value;
}

DWORD get_string_from(const std::optional<std::filesystem::path>& path, const char* section, const char* key,
                      const char* def, char* buf, DWORD size) {
  std::string d = strip_trailing_blanks(def);
  // Without a path a single value still yields the default, while a list request yields an empty
  // list.
  if (!path) return section && key ? copy_value(d, buf, size) : copy_list({}, buf, size);
  Profile p(*path);
  // The section is tested first, so a null section lists the sections whatever the key is.
  if (!section) return copy_list(p.sections(), buf, size);
  if (!key) return copy_list(p.keys(section), buf, size);
  return copy_value(p.get_or(section, key, d), buf, size);
}

BOOL write_to(const std::optional<std::filesystem::path>& path, const char* section, const char* key,
              const char* value) {
  if (!path || !section) return FALSE;
  Profile p(*path);
  // A null key removes the whole section even when a value is passed.
  if (!key) return p.remove_section(section) ? TRUE : FALSE;
  if (!value) return p.remove_key(section, key) ? TRUE : FALSE;
  return p.write(section, key, value) ? TRUE : FALSE;
}

}  // namespace

std::optional<std::filesystem::path> profile_path(std::string_view name) {
  // A single leading slash marks a native path, even "/" alone; two slashes fall through to the
  // network form handled by is_full_path().
  if (!name.empty() && name[0] == '/' && (name.size() < 2 || name[1] != '/')) return std::filesystem::path(name);
  if (is_full_path(name)) return fs::to_native(name);
  return fs::to_native(fs::join(fs::windows_directory(), name));
}

std::optional<std::string> Profile::get(std::string_view section, std::string_view key) const {
  IniDocument doc = load(m_path);
  auto v = doc.get(section, key);
  if (!v.has_value()) return std::nullopt;
  return unquote(*v);
}

std::string Profile::get_or(std::string_view section, std::string_view key, std::string_view def) const {
  auto v = get(section, key);
  return v ? *v : std::string(def);
}

UINT Profile::get_int(std::string_view section, std::string_view key, int def) const {
  auto v = get(section, key);
  // The value is already unquoted here, so a line holding just a pair of quotes also gives the
  // default.
  if (!v || v->empty()) return static_cast<UINT>(def);
  return parse_int(*v);
}

std::vector<std::string> Profile::sections() const { return load(m_path).sections(); }

std::vector<std::string> Profile::keys(std::string_view section) const { return load(m_path).keys(section); }

bool Profile::write(std::string_view section, std::string_view key, std::string_view value) {
  return modify(m_path, [&](IniDocument& d) { d.set(section, key, value); });
}

// Removing what is not there succeeds, as on the platform, without
// creating the file; only a file that cannot be written fails.
bool nothing_to_remove(const std::filesystem::path& path) {
  std::error_code ec;
  // Only a missing file in an existing folder counts as nothing to remove. When the folder is
  // missing too, modify() goes on to fail at opening the file, and the caller gets false.
  return !std::filesystem::exists(path, ec) && std::filesystem::is_directory(path.parent_path(), ec);
}

bool Profile::remove_key(std::string_view section, std::string_view key) {
  if (nothing_to_remove(m_path)) return true;
  // The result of the document's own removal is dropped on purpose: a missing key leaves the text
  // unchanged, which modify() reports as success.
  return modify(m_path, [&](IniDocument& d) { d.remove_key(section, key); });
}

bool Profile::remove_section(std::string_view section) {
  if (nothing_to_remove(m_path)) return true;
  return modify(m_path, [&](IniDocument& d) { d.remove_section(section); });
}

DWORD get_private_profile_string(const char* section, const char* key, const char* def, char* buf, DWORD size,
                                 const char* file) {
  return get_string_from(file ? profile_path(file) : std::nullopt, section, key, def, buf, size);
}

UINT get_private_profile_int(const char* section, const char* key, int def, const char* file) {
  auto path = file ? profile_path(file) : std::nullopt;
  if (!path || !section || !key) return static_cast<UINT>(def);
  return Profile(*path).get_int(section, key, def);
}

BOOL write_private_profile_string(const char* section, const char* key, const char* value, const char* file) {
  return write_to(file ? profile_path(file) : std::nullopt, section, key, value);
}

DWORD get_profile_string(const char* section, const char* key, const char* def, char* buf, DWORD size) {
  return get_string_from(win_ini_path(), section, key, def, buf, size);
}

UINT get_profile_int(const char* section, const char* key, int def) {
  auto path = win_ini_path();
  if (!path || !section || !key) return static_cast<UINT>(def);
  return Profile(*path).get_int(section, key, def);
}

BOOL write_profile_string(const char* section, const char* key, const char* value) {
  return write_to(win_ini_path(), section, key, value);
}

}  // namespace platform::profile
