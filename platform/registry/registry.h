// The registration store: keys with named string values, kept in one file
// of the product's own (never a system location). Key paths are written
// as the platform writes them ("HKEY_CLASSES_ROOT\CLSID\{...}"), compared
// ignoring ASCII case; the value named "" is the key's default value.
//
// Every call reads the file afresh and every change rewrites it whole
// (to a temporary file, then renamed over it, owner-only), under a lock on
// a companion file, so that several processes may register at once.
// Tests inject write failures to reach the callers' error paths.
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

inline constexpr const char* kClassesRoot = "HKEY_CLASSES_ROOT";

class Store {
 public:
  explicit Store(std::filesystem::path file);

  const std::filesystem::path& file() const { return m_file; }

  // Creates the key and its missing parents. False when the file cannot be
  // written.
  bool create_key(std::string_view key);
  // Creates the key when needed and sets the value.
  bool set_value(std::string_view key, std::string_view name, std::string_view value);
  std::optional<std::string> get_value(std::string_view key, std::string_view name) const;
  bool key_exists(std::string_view key) const;
  // Removes the key, its values and every key below it. True when nothing
  // is left of it (also when it did not exist).
  bool delete_tree(std::string_view key);
  // Names of the keys right below `key`, as written.
  std::vector<std::string> subkeys(std::string_view key) const;
  // Every key path in the store, sorted.
  std::vector<std::string> all_keys() const;

  // The next `count` changes fail without touching the file (-1: all until
  // set back to 0); `after` changes succeed first.
  void fail_writes(int count, int after = 0);

 private:
  std::filesystem::path m_file;
  int m_fail_after = 0;
  int m_fail_count = 0;
  bool take_failure();
  // Makes the key (and its parents) and sets the value when one is given.
  bool put(std::string_view key, const std::string_view* name, const std::string_view* value);
};

// The store in use: by default the file the setting "RegistryFile" names
// (a native path or one in the system's form), else "?:\R77140\REGISTRY.DAT"
// on the first fixed drive. Tests install their own.
Store& store();
std::shared_ptr<Store> set_store(std::shared_ptr<Store> store);

}  // namespace platform::registry
