// The registration store on a text file: "[key]" lines, each followed by
// its "name=value" lines ("@" is the default value); "\" and line breaks
// in names and values are escaped byte by byte, so Shift-JIS survives.
#include "platform/registry/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/fs/paths.h"
#include "platform/settings/settings.h"

namespace platform::registry {
namespace {

// Folds byte by byte and keeps the length, which subkeys() relies on. The result serves for lookup
// only; the spelling as written is stored beside it.
std::string fold(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Trailing separators dropped; doubled ones kept as written.
std::string clean_key(std::string_view key) {
  while (!key.empty() && key.back() == '\\') key.remove_suffix(1);
  return std::string(key);
}

// "=" is escaped because read_table() cuts a line at the first one, and "]" because a line that
// starts with "[" and ends with "]" is taken for a header. So a name "[x" with value "y]" is
// stored as "[x=y\b".
std::string escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '=') out += "\\e";
    else if (c == ']') out += "\\b";
    else out += c;
  }
  return out;
}

std::string unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept.
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char n = s[++i];
    // Any other escaped character stands for itself, which is how a doubled backslash becomes one
    // again.
    out += n == 'n' ? '\n' : n == 'r' ? '\r' : n == 'e' ? '=' : n == 'b' ? ']' : n;
  }
  return out;
}

struct Key {
  std::string name;                                             // as written
  std::map<std::string, std::pair<std::string, std::string>> values;  // folded name -> (name, value)
};
using Table = std::map<std::string, Key>;  // folded path -> key

// A file that cannot be opened gives an empty table, so the first change starts from nothing.
Table read_table(const std::filesystem::path& file) {
  Table t;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  Key* cur = nullptr;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']') {
      std::string path = unescape(std::string_view(line).substr(1, line.size() - 2));
      // A repeated header continues the same key. The pointer stays valid as more keys are added,
      // since std::map does not move its elements.
      cur = &t[fold(path)];
      cur->name = path;
      continue;
    }
    size_t eq = line.find('=');
    if (!cur || eq == std::string::npos) continue;
    std::string name = unescape(std::string_view(line).substr(0, eq));
    if (name == "@") name.clear();
    cur->values[fold(name)] = {name, unescape(std::string_view(line).substr(eq + 1))};
  }
  return t;
}

// The caller must hold the FileLock, because the temporary name is the same for every writer. It
// lies in the same folder as the target, so the rename stays within one file system.
bool write_table(const std::filesystem::path& file, const Table& t) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::string tmp = file.string() + ".new";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  std::ostringstream out;
  for (auto& [folded, key] : t) {
    out << '[' << escape(key.name) << "]\n";
    for (auto& [fn, nv] : key.values) out << (nv.first.empty() ? "@" : escape(nv.first)) << '=' << escape(nv.second) << '\n';
  }
  std::string data = out.str();
  // Renamed into place whole: a reader sees the old or the new file.
  bool ok = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
  // Close comes before the rename and its result counts, since a write error may show up only
  // there.
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(tmp.c_str(), file.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

// Holds the companion lock file for one read-modify-write.
class FileLock {
 public:
  // The lock is on a companion file because write_table() replaces the store file itself: a lock
  // on that would stay with the old file while the next process locked the new one.
  explicit FileLock(const std::filesystem::path& file) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    m_fd = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    if (m_fd >= 0) ::flock(m_fd, LOCK_EX);
  }
  ~FileLock() {
    if (m_fd >= 0) ::close(m_fd);
  }

 private:
  int m_fd = -1;
};

// Shared by all stores and by the functions that pick the current one. It is not recursive, so
// code that holds it must not call a public Store method that locks, nor store().
std::mutex g_mutex;

}  // namespace

Store::Store(std::filesystem::path file) : m_file(std::move(file)) {}

void Store::fail_writes(int count, int after) {
  std::lock_guard lock(g_mutex);
  m_fail_count = count;
  m_fail_after = after;
}

// Called with g_mutex held, once per change. After fail_writes(2, 1) the first change passes, the
// next two fail and the fourth passes; a count of -1 is never lowered and keeps failing.
bool Store::take_failure() {
  if (m_fail_count == 0) return false;
  if (m_fail_after > 0) {
    --m_fail_after;
    return false;
  }
  if (m_fail_count > 0) --m_fail_count;
  return true;
}

bool Store::create_key(std::string_view key) { return put(key, nullptr, nullptr); }

bool Store::set_value(std::string_view key, std::string_view name, std::string_view value) {
  return put(key, &name, &value);
}

// name and value must be both given or both null; null only makes the key. For "A\B\C" the loop
// makes "A" and "A\B", and the key itself follows.
bool Store::put(std::string_view key_in, const std::string_view* name, const std::string_view* value) {
  std::lock_guard lock(g_mutex);
  if (take_failure()) return false;
  FileLock file_lock(m_file);
  Table t = read_table(m_file);
  std::string key = clean_key(key_in);
  // Every parent exists as a key of its own.
  for (size_t pos = key.find('\\'); pos != std::string::npos; pos = key.find('\\', pos + 1)) {
    Key& k = t[fold(key.substr(0, pos))];
    // An empty name marks an entry just made by the lookup; a key that exists keeps its first
    // spelling.
    if (k.name.empty()) k.name = key.substr(0, pos);
  }
  Key& k = t[fold(key)];
  if (k.name.empty()) k.name = key;
  if (name) k.values[fold(*name)] = {std::string(*name), std::string(*value)};
  return write_table(m_file, t);
}

std::optional<std::string> Store::get_value(std::string_view key, std::string_view name) const {
  std::lock_guard lock(g_mutex);
  Table t = read_table(m_file);
  auto k = t.find(fold(clean_key(key)));
  if (k == t.end()) return std::nullopt;
  auto v = k->second.values.find(fold(name));
  if (v == k->second.values.end()) return std::nullopt;
  return v->second.second;
}

bool Store::key_exists(std::string_view key) const {
  std::lock_guard lock(g_mutex);
  Table t = read_table(m_file);
  return t.count(fold(clean_key(key))) != 0;
}

bool Store::delete_tree(std::string_view key_in) {
  std::lock_guard lock(g_mutex);
  if (take_failure()) return false;
  FileLock file_lock(m_file);
  Table t = read_table(m_file);
  std::string key = fold(clean_key(key_in));
  bool changed = false;
  for (auto it = t.begin(); it != t.end();) {
    // The added separator limits the match to keys below: deleting "A\B" takes "A\B\C" but leaves
    // "A\BC".
    if (it->first == key || it->first.rfind(key + "\\", 0) == 0) {
      it = t.erase(it);
      changed = true;
    } else {
      ++it;
    }
  }
  return !changed || write_table(m_file, t);
}

// A direct child has no further separator after the prefix: below "A", "A\B" counts and "A\B\C"
// does not. The result is ordered by folded name.
std::vector<std::string> Store::subkeys(std::string_view key_in) const {
  std::lock_guard lock(g_mutex);
  Table t = read_table(m_file);
  std::string prefix = fold(clean_key(key_in)) + "\\";
  std::vector<std::string> out;
  for (auto& [folded, k] : t)
    if (folded.rfind(prefix, 0) == 0 && folded.find('\\', prefix.size()) == std::string::npos)
      out.push_back(k.name.substr(prefix.size()));
  return out;
}

std::vector<std::string> Store::all_keys() const {
  std::lock_guard lock(g_mutex);
  Table t = read_table(m_file);
  std::vector<std::string> out;
  for (auto& [folded, k] : t) out.push_back(k.name);
  return out;
}

namespace {

std::filesystem::path default_file() {
  std::string where = platform::settings::get_or_empty("RegistryFile");
  if (where.empty()) where = "?:\\R77140\\REGISTRY.DAT";
  if (where.front() == '/') return where;
  auto native = platform::fs::to_native(where);
  // With no native path for the setting, the store falls back to a file in the current directory.
  return native ? *native : std::filesystem::path("REGISTRY.DAT");
}

// Callers must hold g_mutex while they use the returned reference.
std::shared_ptr<Store>& current() {
  static std::shared_ptr<Store> s;
  return s;
}

}  // namespace

// The default store is built at first use. The reference holds no ownership: it ends with the
// store once set_store() has replaced it and the last shared_ptr is gone.
Store& store() {
  std::lock_guard lock(g_mutex);
  auto& s = current();
  if (!s) s = std::make_shared<Store>(default_file());
  return *s;
}

// Keep the returned pointer to put the earlier store back. It is null if none was in use yet, and
// installing null makes the next store() call build the default again.
std::shared_ptr<Store> set_store(std::shared_ptr<Store> store) {
  std::lock_guard lock(g_mutex);
  auto previous = current();
  current() = std::move(store);
  return previous;
}

}  // namespace platform::registry
