// The commit of a transaction that wrote to more than one data file, all
// or nothing across them, and the recovery that finishes or undoes such a
// commit when its process died inside it. How it holds: STORAGE.md.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/btrieve/client.h"

namespace btrieve {

// Commits the open storage transactions of `files` (each with the
// positions it wrote) as one. On failure before the commit point every
// file is left in its transaction for the caller to roll back; after it,
// the status of a file whose commit failed (its journal then finishes it
// at the next open).
int16_t commit_group(const std::vector<SharedFile*>& files);

// Finishes or undoes a group commit that a dead process left on the file
// at `path` and on the other files of its group. kOk when there was none,
// when it is done, or when a live process is still committing it.
// `open_here` gives the lock descriptor of a file this process has open,
// else null: a descriptor of the process on such a file must not be closed
// (that would drop the process's locks of SQLite on it).
int16_t recover_group(const std::string& path, const std::function<LockFile*(const std::string&)>& open_here);

// Called with the number of each step of a group commit as it is passed;
// tests stop the process there.
extern void (*g_group_commit_probe)(int step);

}  // namespace btrieve
