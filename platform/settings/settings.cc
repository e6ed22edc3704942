// The settings file, read once and kept until reload().
#include "platform/settings/settings.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

namespace platform::settings {
namespace {

// Lookups go to one process-wide State behind a mutex. get() asks the overrides first and
// otherwise has load() fill values from the file when loaded is false. reload() just drops that
// flag, so the old values stay in memory until the next get() that no override answers. Overrides
// outlive a reload.
struct State {
  std::mutex mutex;
  bool loaded = false;
  std::map<std::string, std::string, std::less<>> values;
  std::map<std::string, std::string, std::less<>> overrides;
};

State& state() {
  static State s;
  return s;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

void load(State& s) {
  if (s.loaded) return;
  // Set before the file is opened: a file that cannot be read counts as one without settings and
  // is not tried again before reload(). The caller holds the mutex.
  s.loaded = true;
  s.values.clear();
  std::ifstream in(file_path(), std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string t = trim(line);
    if (t.empty() || t[0] == '#' || t[0] == ';') continue;
    // The first '=' splits the line, so a value may hold more of them: A=b=c gives A the value
    // b=c.
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    std::string name = trim(t.substr(0, eq));
    std::string value = trim(t.substr(eq + 1));
    if (!name.empty()) s.values[name] = value;
  }
}

}  // namespace

std::string file_path() {
  const char* p = std::getenv("R77140_SETTINGS");
  // A variable that is set but empty counts as unset.
  return p && *p ? p : "/etc/r77140/settings.conf";
}

std::optional<std::string> get(std::string_view name) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (auto it = s.overrides.find(name); it != s.overrides.end()) return it->second;
  load(s);
  if (auto it = s.values.find(name); it != s.values.end()) return it->second;
  return std::nullopt;
}

std::string get_or_empty(std::string_view name) { return get(name).value_or(std::string()); }

void reload() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.loaded = false;
}

void set_override(std::string_view name, std::string_view value) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.overrides[std::string(name)] = std::string(value);
}

void clear_overrides() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.overrides.clear();
}

}  // namespace platform::settings
