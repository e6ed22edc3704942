// The commit of a transaction that wrote to more than one data file, all
// or nothing across them, and the recovery that finishes or undoes such a
// commit when its process died inside it. How it holds: STORAGE.md.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/btrieve/client.h"
#include "platform/btrieve/group_counter.h"
#include "platform/btrieve/journals.h"

namespace btrieve {

// Commits the open storage transactions of `files` (each with the
// positions it wrote) as one. On failure before the point of commit every
// file is left in its transaction for the caller to roll back, and nothing
// is committed. After it the group is decided: kOk, also when a file's own
// commit failed (its journal then finishes it when the file is next
// touched, by this process or another, and until then the file is not
// served).
int16_t commit_group(const std::vector<SharedFile*>& files);

// Finishes or undoes what group commits of dead processes left on the file
// at `path` and on the other files of their groups, before the file is read
// or written. `watch` remembers the journal folder as it was found settled,
// so that a look while nothing changed costs nothing (with the file's count
// of group commits) or one lstat (without). kOk when nothing is left to do
// (or what is left belongs to an account that may write the files),
// kFileInUse while a live commit has journals there, else the error: a
// journal or folder that cannot be read or believed answers kIoError, with
// a message, until it can be settled. `open_here` gives the lock descriptor of a file
// this process has open, else null: a descriptor of the process on such a
// file must not be closed (that would drop the process's locks of SQLite).
int16_t settle_groups(const std::string& path, JournalWatch& watch, GroupCounter* counter,
                      const std::function<LockFile*(const std::string&)>& open_here);
// Whether the file is as settled as `watch` found it, without a look at
// its folder when the count is mapped.
bool settled_since(const std::string& path, const JournalWatch& watch, GroupCounter* counter);
// Whether nothing has come to the folder since the last look (which may
// have found it holding only journals still being written).
bool unchanged_since_look(const std::string& path, const JournalWatch& watch, GroupCounter* counter);

// Follows the data file of `f` to where it is now when its folder was moved
// or renamed while it is open (through the process's lock descriptor on
// it), so that its journals and count are looked for beside it.
void follow_file(SharedFile& f);

// Called with the number of each step of a group commit as it is passed;
// tests stop the process there.
extern void (*g_group_commit_probe)(int step);

}  // namespace btrieve
