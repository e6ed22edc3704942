// Where extraction writes: every file and folder is made relative to the
// target folder's descriptor, one component at a time, never following a
// symbolic link, so an entry cannot land outside the folder even when the
// folder already holds links.
#pragma once
#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/archive/part_file.h"

namespace platform::archive {

// A file being extracted: its folder stays open while it is written.
class ExtractedFile {
 public:
  ExtractedFile(int dir, const std::string& name);
  ~ExtractedFile();
  ExtractedFile(const ExtractedFile&) = delete;
  ExtractedFile& operator=(const ExtractedFile&) = delete;
  PartFile& file() { return *m_file; }
  // Gives the new file the permissions of the file it will replace.
  bool keep_mode();

 private:
  int m_dir;
  std::string m_name;
  std::unique_ptr<PartFile> m_file;
};

class TargetFolder {
 public:
  // Opens (creating when missing) the folder; check is_open().
  explicit TargetFolder(const std::filesystem::path& folder);
  ~TargetFolder();
  TargetFolder(const TargetFolder&) = delete;
  TargetFolder& operator=(const TargetFolder&) = delete;

  bool is_open() const { return m_fd >= 0; }
  // Creates the folders of `components` (all of them); false when one is
  // a link or no folder.
  bool make_folders(const std::vector<std::string>& components);
  // A new file at the path of `components` (the folders above it
  // created), written under a temporary name; once committed it replaces
  // an existing file or link there, never writing through it. Null on
  // failure. Part files a killed extraction left in that folder go first.
  std::unique_ptr<ExtractedFile> create_file(const std::vector<std::string>& components);

 private:
  // The descriptor of the folder holding the last component, or -1.
  int open_parent(const std::vector<std::string>& components, size_t count);
  int m_fd = -1;
  // The folders already cleared of part files left behind (device, inode).
  std::set<std::pair<dev_t, ino_t>> m_swept;
};

// Sets the modification time of an open file.
void set_file_time(int fd, std::time_t mtime);

}  // namespace platform::archive
