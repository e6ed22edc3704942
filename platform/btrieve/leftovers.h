// What a writer that died leaves beside a data file: the new file a create
// was writing ("<file>.new-<pid>-<n>", with its log and index) and a
// commit journal half written ("<file>-tx.new-<pid>"). The next create or
// open of the file removes them.
#pragma once
#include <string>

#include "platform/btrieve/lock_file.h"

namespace btrieve {

// Held exclusively on the new file while a create writes it.
inline constexpr off_t kWritingLockByte = kOpenLockByte + 3;

// Removes the leftovers of writers of the file at `path` whose process
// is gone: the process of the name's pid no longer exists (or is another
// account's, for a leftover of this account), and no one holds the lock
// its writer would hold (a writer elsewhere sharing the folder). `data` is
// this process's lock descriptor of the data file, null when there is
// none. Anything that may still be written stays.
void remove_dead_writers_leftovers(const std::string& path, const LockFile* data);

// Whether the process that wrote `leftover` under its pid is gone. This
// process's own names may belong to another of its threads.
bool writer_gone(long pid, const std::string& leftover);

// Called inside a create with 0 once its new file exists, 1 before the
// file's first commit (its log beside it) and 2 before it takes the
// target's name; tests stop the process there.
extern void (*g_create_probe)(int step);

}  // namespace btrieve
