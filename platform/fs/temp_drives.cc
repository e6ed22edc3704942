// The temporary drive table for tests.
#include "platform/fs/temp_drives.h"

#include <stdlib.h>
#include <unistd.h>

#include <mutex>
#include <map>
#include <stdexcept>

namespace platform::fs {
namespace {

// Roots still in use when the process ends (a program that ends itself
// under test, as a death test's child does) are removed at its exit; a
// forked child leaves its parent's roots alone.
struct LiveRoots {
  std::mutex mutex;
  std::map<std::filesystem::path, pid_t> roots;  // root -> the process that made it
};

LiveRoots& live_roots() {
  static LiveRoots* live = [] {
    auto* l = new LiveRoots;  // outlives every static destructor
    std::atexit([] {
      LiveRoots& r = live_roots();
      std::lock_guard lock(r.mutex);
      std::error_code ec;
      for (const auto& [root, maker] : r.roots)
        if (maker == ::getpid()) std::filesystem::remove_all(root, ec);
    });
    return l;
  }();
  return *live;
}

}  // namespace

TempDrives::TempDrives(const std::string& spec) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "drives-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary drive root");
  m_root = tmpl;
  {
    LiveRoots& live = live_roots();
    std::lock_guard lock(live.mutex);
    live.roots.emplace(m_root, ::getpid());
  }
  auto specs = parse_drive_specs(spec);
  if (!specs) throw std::invalid_argument("bad drive table: " + spec);
  m_map = std::make_shared<DriveMap>(m_root, std::move(*specs));
  m_previous = set_drives(m_map);
}

TempDrives::~TempDrives() {
  set_drives(m_previous);
  std::error_code ec;
  std::filesystem::remove_all(m_root, ec);
  LiveRoots& live = live_roots();
  std::lock_guard lock(live.mutex);
  live.roots.erase(m_root);
}

std::filesystem::path TempDrives::folder(char letter) const { return m_map->folder(letter).value_or(""); }

std::filesystem::path TempDrives::make_volume(const std::string& name) {
  auto p = m_root / "volumes" / name;
  std::filesystem::create_directories(p);
  return p;
}

void TempDrives::insert(char letter, const std::filesystem::path& volume) { m_map->set_folder(letter, volume); }

void TempDrives::eject(char letter) { m_map->set_folder(letter, m_root / "empty-drive" / std::string(1, letter)); }

}  // namespace platform::fs
