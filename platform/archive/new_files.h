// What the add and update commands gather: the files named by their
// patterns below the base folder and the entries an existing archive
// already holds.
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
  uint64_t offset = 0, length = 0;      // where its header and packed data lie in the archive
  std::time_t mtime = 0;
  int time_step = 1;                    // seconds the stored time counts in (2 for MS-DOS times)
  bool is_folder = false;
};

// The files the command's patterns name below its folder (or the current
// folder); folders are entered with -r; names keep their folders unless
// -x0. Returns 0 or an archiver result code with `error` set.
int collect_files(const Command& cmd, std::vector<NewFile>& found, std::string& error);

// Every entry of the existing archive open as `archive` (files, folders,
// links) and where the archive starts (the length of a self-extracting
// stub in front); false with `error` set when the archive is damaged or
// cut short, or the data of an entry fail their check as t checks them.
bool read_kept(int archive, std::vector<KeptEntry>& entries, uint64_t& start, std::string& error);

}  // namespace platform::archive
