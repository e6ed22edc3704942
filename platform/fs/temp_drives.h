// The test drive table: a fresh temporary root with the drives asked for,
// installed as the table in use for the life of the object and removed
// with everything in it afterwards.
//
// Removable media are folders ("volumes") that a test inserts into and
// ejects from a removable drive, as a person changes floppies.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "platform/fs/drives.h"

namespace platform::fs {

class TempDrives {
 public:
  // `spec` as the "Drives" setting; the folders lie below a new root.
  explicit TempDrives(const std::string& spec = "A:removable;C:fixed");
  ~TempDrives();
  TempDrives(const TempDrives&) = delete;
  TempDrives& operator=(const TempDrives&) = delete;

  const std::filesystem::path& root() const { return m_root; }
  DriveMap& map() { return *m_map; }
  // The folder of a drive (created for fixed drives).
  std::filesystem::path folder(char letter) const;

  // A new empty volume (a folder outside every drive) named `name`.
  std::filesystem::path make_volume(const std::string& name);
  // Puts a volume into a removable drive; ejecting leaves it not ready.
  void insert(char letter, const std::filesystem::path& volume);
  void eject(char letter);

 private:
  std::filesystem::path m_root;
  std::shared_ptr<DriveMap> m_map;
  std::shared_ptr<DriveMap> m_previous;
};

}  // namespace platform::fs
