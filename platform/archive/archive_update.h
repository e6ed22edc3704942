// The commands that rewrite an archive: a (add or replace), u (add what
// is new or newer than its entry) and d (delete). Every entry the command
// does not replace or delete is kept exactly as stored (folders and links
// included); the archive is replaced only when the new one is whole and
// on the disk, and only by an update that held it locked since it read it
// (archive_lock.h).
#pragma once
#include <filesystem>
#include <string>

#include "platform/archive/command_line.h"

namespace platform::archive {

int update_archive(const Command& cmd, const std::filesystem::path& archive, std::string& out);

}  // namespace platform::archive
