// The drive table: which drive letters exist, what type each has and
// which folder holds its contents.
//
// Every drive is a folder below one root. The root is the setting
// "DriveRoot" (default: var/drives below the current directory at first
// use). The setting "Drives" lists the drives as entries separated by ';':
// "<letter>:<type>[:<folder>]", type one of removable, fixed, remote,
// cdrom, ramdisk; the folder defaults to <root>/<letter> and a relative
// folder is taken below the root. Without the setting the table is
// "A:removable;C:fixed" (a floppy and the first disk, as the suite expects).
// Folders of fixed drives are created when the table is built; a removable
// drive whose folder is missing has no medium in it (not ready).
//
// The table in use sits behind one replaceable accessor (drives(),
// set_drives()); tests install a TempDrives (temp_drives.h).
#pragma once
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/types.h"

namespace platform::fs {

// The platform's drive-type numbers.
enum : UINT {
  DRIVE_UNKNOWN = 0,
  DRIVE_NO_ROOT_DIR = 1,
  DRIVE_REMOVABLE = 2,
  DRIVE_FIXED = 3,
  DRIVE_REMOTE = 4,
  DRIVE_CDROM = 5,
  DRIVE_RAMDISK = 6,
};

struct DriveSpec {
  char letter = 0;  // 'A'-'Z'
  UINT type = DRIVE_FIXED;
  std::filesystem::path folder;  // empty: <root>/<letter>
};

// Parses the "Drives" setting; nullopt when an entry is malformed.
std::optional<std::vector<DriveSpec>> parse_drive_specs(std::string_view text);

class DriveMap {
 public:
  DriveMap(std::filesystem::path root, std::vector<DriveSpec> drives);
  static std::shared_ptr<DriveMap> from_settings();

  const std::filesystem::path& root() const { return m_root; }
  // DRIVE_NO_ROOT_DIR for a letter that is not configured.
  UINT type(char letter) const;
  // The folder of a configured drive (whether or not it exists).
  std::optional<std::filesystem::path> folder(char letter) const;
  // A drive is ready when its folder exists (a removable drive has a medium).
  bool ready(char letter) const;
  // The first letter from A to Z with this type, else 0.
  char first_of_type(UINT type) const;
  char first_fixed() const { return first_of_type(DRIVE_FIXED); }
  // Bit 0 = A ... bit 25 = Z, one per configured drive.
  DWORD logical_drives() const;

  // Points a drive at another folder: how tests change the medium of a
  // removable drive. Returns false for a letter that is not configured.
  bool set_folder(char letter, const std::filesystem::path& folder);

  // The current directory in the system's form ("C:\..."), initially the
  // root of the first fixed drive.
  std::string current_directory() const;
  void set_current_directory(std::string dir);

 private:
  const DriveSpec* find(char letter) const;

  std::filesystem::path m_root;
  mutable std::mutex m_mutex;
  std::vector<DriveSpec> m_drives;
  std::string m_current;
};

// The table in use: built from the settings at first use.
DriveMap& drives();
// Installs another table (null: rebuild from settings at next use) and
// returns the previous one.
std::shared_ptr<DriveMap> set_drives(std::shared_ptr<DriveMap> map);

}  // namespace platform::fs
