// The drive table and its accessor.
#include "platform/fs/drives.h"

#include <cctype>

#include "platform/settings/settings.h"

namespace platform::fs {
namespace {

// toupper() is undefined for negative values, which a plain char can hold for bytes above 127.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The match is exact and in lower case: "Fixed" is not recognised.
std::optional<UINT> type_from_name(std::string_view name) {
  struct Entry {
    const char* name;
    UINT type;
  } static const names[] = {{"removable", DRIVE_REMOVABLE}, {"fixed", DRIVE_FIXED}, {"remote", DRIVE_REMOTE},
                            {"cdrom", DRIVE_CDROM},         {"ramdisk", DRIVE_RAMDISK}};
  for (const auto& e : names) {
    if (name == e.name) return e.type;
  }
  return std::nullopt;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// A null `map` means the table has yet to be built from the settings.
struct Holder {
  std::mutex mutex;
  std::shared_ptr<DriveMap> map;
};

Holder& holder() {
  static Holder h;
  return h;
}

}  // namespace

// " a:fixed:disk ; " gives one drive: letter A, fixed, folder "disk". Empty text gives an empty
// list, not nullopt.
std::optional<std::vector<DriveSpec>> parse_drive_specs(std::string_view text) {
  std::vector<DriveSpec> out;
  while (!text.empty()) {
    size_t semi = text.find(';');
    std::string_view entry = trim(text.substr(0, semi));
    text = semi == std::string_view::npos ? std::string_view() : text.substr(semi + 1);
    if (entry.empty()) continue;
    if (entry.size() < 3 || !std::isalpha(static_cast<unsigned char>(entry[0])) || entry[1] != ':') return std::nullopt;
    DriveSpec spec;
    spec.letter = upper(entry[0]);
    std::string_view rest = entry.substr(2);
    // Only the first colon after the type separates, so a folder may contain colons itself.
    size_t colon = rest.find(':');
    auto type = type_from_name(trim(rest.substr(0, colon)));
    if (!type) return std::nullopt;
    spec.type = *type;
    if (colon != std::string_view::npos) spec.folder = std::string(trim(rest.substr(colon + 1)));
    out.push_back(std::move(spec));
  }
  return out;
}

DriveMap::DriveMap(std::filesystem::path root, std::vector<DriveSpec> drives)
    : m_root(std::move(root)), m_drives(std::move(drives)) {
  for (auto& d : m_drives) {
    d.letter = upper(d.letter);
    if (d.folder.empty()) {
      d.folder = m_root / std::string(1, d.letter);
    } else if (d.folder.is_relative()) {
      d.folder = m_root / d.folder;
    }
    // Other types are left alone, since for them a missing folder means the drive is not ready.
    if (d.type == DRIVE_FIXED || d.type == DRIVE_RAMDISK) {
      std::error_code ec;
      std::filesystem::create_directories(d.folder, ec);
    }
  }
  // first_fixed() takes m_mutex, which is not recursive, so the constructor must not hold it here.
  // Without a fixed drive the current directory is empty.
  char c = first_fixed();
  m_current = c ? std::string(1, c) + ":\\" : std::string();
}

std::shared_ptr<DriveMap> DriveMap::from_settings() {
  std::filesystem::path root = settings::get_or_empty("DriveRoot");
  if (root.empty()) root = "var/drives";
  // Made absolute now, so a later change of the process's directory does not move the drives.
  if (root.is_relative()) root = std::filesystem::current_path() / root;
  auto specs = parse_drive_specs(settings::get("Drives").value_or("A:removable;C:fixed"));
  // One malformed entry discards the whole setting, not just that entry.
  if (!specs) specs = parse_drive_specs("A:removable;C:fixed");
  return std::make_shared<DriveMap>(root.lexically_normal(), std::move(*specs));
}

// The caller holds m_mutex, and uses the pointer only while it does. Of two entries with the same
// letter the first wins.
const DriveSpec* DriveMap::find(char letter) const {
  letter = upper(letter);
  for (const auto& d : m_drives) {
    if (d.letter == letter) return &d;
  }
  return nullptr;
}

UINT DriveMap::type(char letter) const {
  std::lock_guard lock(m_mutex);
  const DriveSpec* d = find(letter);
  return d ? d->type : DRIVE_NO_ROOT_DIR;
}

std::optional<std::filesystem::path> DriveMap::folder(char letter) const {
  std::lock_guard lock(m_mutex);
  const DriveSpec* d = find(letter);
  if (!d) return std::nullopt;
  // Returned as a copy, so it stays usable after the lock is released.
  return d->folder;
}

bool DriveMap::ready(char letter) const {
  // folder() locks for itself; taking m_mutex here as well would deadlock.
  auto f = folder(letter);
  std::error_code ec;
  return f && std::filesystem::is_directory(*f, ec);
}

char DriveMap::first_of_type(UINT type) const {
  std::lock_guard lock(m_mutex);
  // Goes by letter, not by table order: "D:fixed;C:fixed" gives C.
  for (char c = 'A'; c <= 'Z'; ++c) {
    const DriveSpec* d = find(c);
    if (d && d->type == type) return c;
  }
  return 0;
}

DWORD DriveMap::logical_drives() const {
  std::lock_guard lock(m_mutex);
  DWORD mask = 0;
  // "A:removable;C:fixed" gives 1 | 4 = 5. The shift relies on letters being A to Z.
  for (const auto& d : m_drives) mask |= DWORD{1} << (d.letter - 'A');
  return mask;
}

bool DriveMap::set_folder(char letter, const std::filesystem::path& folder) {
  std::lock_guard lock(m_mutex);
  letter = upper(letter);
  for (auto& d : m_drives) {
    if (d.letter == letter) {
      // Stored as given: a relative path is not put below the root, and the folder is not created.
      d.folder = folder;
      return true;
    }
  }
  return false;
}

std::string DriveMap::current_directory() const {
  std::lock_guard lock(m_mutex);
  return m_current;
}

void DriveMap::set_current_directory(std::string dir) {
  std::lock_guard lock(m_mutex);
  m_current = std::move(dir);
}

// The lock covers only the lookup. The reference stays valid as long as something owns that table,
// so keep what set_drives() returns while others may still use it.
DriveMap& drives() {
  auto& h = holder();
  std::lock_guard lock(h.mutex);
  if (!h.map) h.map = DriveMap::from_settings();
  return *h.map;
}

std::shared_ptr<DriveMap> set_drives(std::shared_ptr<DriveMap> map) {
  auto& h = holder();
  std::lock_guard lock(h.mutex);
  // After the swap `map` holds the previous table, which is null if none was built yet.
  std::swap(h.map, map);
  return map;
}

}  // namespace platform::fs
