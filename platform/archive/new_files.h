// What the add command gathers: the files named by its patterns below the
// base folder, the entries an existing archive already holds, and the
// atomic replacement of the archive file.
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

struct ArchivedFile {
  std::vector<std::string> components;
  std::string data;
  std::time_t mtime = 0;
  Method method = Method::Lh5;
  bool is_new = false;
};

// The files the command's patterns name below its folder (or the current
// folder); folders are entered with -r; names keep their folders unless
// -x0. Returns 0 or an archiver result code with `error` set.
int collect_files(const Command& cmd, std::vector<NewFile>& found, std::string& error);

// Every file entry of an existing archive, decompressed and checked.
bool read_all(const std::filesystem::path& archive, std::vector<ArchivedFile>& files, std::string& error);

// Replaces the entry of the same name (case ignored) or appends.
void merge_file(std::vector<ArchivedFile>& files, ArchivedFile file);

bool read_file(const std::filesystem::path& path, std::string& data);
// Writes `bytes` beside `path` and renames the result over it.
bool replace_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace platform::archive
