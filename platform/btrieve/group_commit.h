// The commit of a transaction that wrote to more than one data file, all
// or nothing across them, and the recovery that finishes or undoes such a
// commit when its process died inside it. How it holds: STORAGE.md.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/btrieve/client.h"
#include "platform/btrieve/journals.h"

namespace btrieve {

// Commits the open storage transactions of `files` (each with the
// positions it wrote) as one. On failure before the commit point every
// file is left in its transaction for the caller to roll back; after it,
// the status of a file whose commit failed (its journal then finishes it
// when the file is next touched).
int16_t commit_group(const std::vector<SharedFile*>& files);

// Finishes or undoes what group commits of dead processes left on the file
// at `path` and on the other files of their groups, before the file is read
// or written. `watch` remembers the journal folder as it was found settled,
// so that a look while nothing changed costs one lstat. kOk when nothing is
// left to do (journals refused, or left to an account that may write the
// files, count as settled), kFileInUse while a live commit has journals
// there, else the error. `open_here` gives the lock descriptor of a file
// this process has open, else null: a descriptor of the process on such a
// file must not be closed (that would drop the process's locks of SQLite).
int16_t settle_groups(const std::string& path, JournalWatch& watch,
                      const std::function<LockFile*(const std::string&)>& open_here);

// Called with the number of each step of a group commit as it is passed;
// tests stop the process there.
extern void (*g_group_commit_probe)(int step);

}  // namespace btrieve
