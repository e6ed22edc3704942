// Environment variables a test sets for itself, given back as they were
// (or unset again) when the test ends.
#pragma once
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace testsupport {

class SavedEnv {
 public:
  SavedEnv() = default;
  SavedEnv(const SavedEnv&) = delete;
  SavedEnv& operator=(const SavedEnv&) = delete;
  ~SavedEnv() { restore(); }

  void set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    m_saved.emplace(name, old ? std::optional<std::string>(old) : std::nullopt);  // the first value stays
    setenv(name.c_str(), value.c_str(), 1);
  }

  void restore() {
    for (const auto& [name, value] : m_saved) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    m_saved.clear();
  }

 private:
  std::map<std::string, std::optional<std::string>> m_saved;
};

}  // namespace testsupport
