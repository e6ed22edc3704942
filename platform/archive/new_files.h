// What the add and update commands gather: the files named by their
// patterns below the base folder, the entries an existing archive already
// holds, and the atomic replacement of the archive file.
#pragma once
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/archive/command_line.h"
#include "platform/archive/lha_writer.h"

namespace platform::archive {

struct NewFile {
  std::vector<std::string> components;  // the name to store
  std::filesystem::path native;
  std::time_t mtime = 0;
};

// An entry of an existing archive, kept as it is stored.
struct KeptEntry {
  std::string name;                     // as shown ("\" between folders)
  std::string stored;                   // its header and packed data
  std::time_t mtime = 0;
  int time_step = 1;                    // seconds the stored time counts in (2 for MS-DOS times)
  bool is_folder = false;
};

// The files the command's patterns name below its folder (or the current
// folder); folders are entered with -r; names keep their folders unless
// -x0. Returns 0 or an archiver result code with `error` set.
int collect_files(const Command& cmd, std::vector<NewFile>& found, std::string& error);

// Every entry of an existing archive (files, folders, links), as stored;
// false with `error` set when the archive is damaged or cut short.
bool read_kept(const std::filesystem::path& archive, std::vector<KeptEntry>& entries, std::string& error);

bool read_file(const std::filesystem::path& path, std::string& data);
// Writes `bytes` beside `path` and renames the result over it.
bool replace_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace platform::archive
