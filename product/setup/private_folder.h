// A temporary folder only the current user can enter, for files that hold
// secrets for the length of one operation; it is removed with everything
// written into it when the object goes.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

class PrivateFolder {
 public:
  // A new folder (mode 0700) under $TMPDIR, else /tmp; nullopt when none
  // can be made.
  static std::optional<PrivateFolder> create(std::string_view prefix);

  PrivateFolder(PrivateFolder&& other) noexcept;
  PrivateFolder& operator=(PrivateFolder&&) = delete;
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  ~PrivateFolder();

  const std::string& path() const { return m_path; }

  // Writes a new file `name` (mode 0600, never an existing one) with
  // `content`; returns its full path, or nullopt when it cannot be written.
  std::optional<std::string> write(std::string_view name, std::string_view content);

 private:
  explicit PrivateFolder(std::string path) : m_path(std::move(path)) {}

  std::string m_path;
  std::vector<std::string> m_files;
};

}  // namespace setup
